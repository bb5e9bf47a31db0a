// The system calls every file of the program goes through: a whole file read within its bound,
// and a file replaced whole or not at all.

#include "platform/posix_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/file_names.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, const std::string& bytes) {
  ASSERT_EQ(replaceFile(path.string(), bytes), std::nullopt) << path;
}

TEST(ReadWholeFile, ReadsPlainFilesWithinTheirBoundAndNothingElse) {
  const ScratchDirectory scratch;
  const fs::path dir = scratch.path();
  put(dir / "five", "12345");
  put(dir / "empty", "");
  fs::create_directory(dir / "folder");
  struct Case {
    std::string name;
    std::size_t bound;
    FileRead::Problem problem;
    std::string bytes;
    bool whole;
  };
  for (const Case& c : {
           Case{"five", 100, FileRead::Problem::None, "12345", true},
           Case{"five", 5, FileRead::Problem::None, "12345", true},  // ends at the bound
           Case{"five", 4, FileRead::Problem::None, "1234", false},  // goes on beyond it
           Case{"empty", 4, FileRead::Problem::None, "", true},
           Case{"folder", 4, FileRead::Problem::Directory, "", false},
           Case{"missing", 4, FileRead::Problem::CannotOpen, "", false},
       }) {
    const FileRead read = readWholeFile((dir / c.name).string(), c.bound);
    EXPECT_EQ(read.problem, c.problem) << c.name << " " << c.bound;
    EXPECT_EQ(read.bytes, c.bytes) << c.name << " " << c.bound;
    EXPECT_EQ(read.whole, c.whole) << c.name << " " << c.bound;
  }
  EXPECT_EQ(readWholeFile((dir / "missing").string(), 4).error, ENOENT);
}

// Nothing ever waits: a pipe nobody writes into and an endless device are refused at once; a
// sparse file of gigabytes costs no more than the bound.
#ifndef __EMSCRIPTEN__  // the browser's file system has no pipes, devices or sparse files
TEST(ReadWholeFile, NeverWaitsAndNeverReadsBeyondTheBound) {
  const ScratchDirectory scratch;
  const fs::path pipe = fs::path(scratch.path()) / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(readWholeFile(pipe.string(), 100).problem, FileRead::Problem::NotPlain);
  EXPECT_EQ(readWholeFile("/dev/zero", 100).problem, FileRead::Problem::NotPlain);

  const fs::path huge = fs::path(scratch.path()) / "huge";
  put(huge, "x");
  fs::resize_file(huge, std::uintmax_t{10} << 30);
  const FileRead read = readWholeFile(huge.string(), 1000);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.bytes.size(), 1000u);
  EXPECT_FALSE(read.whole);
}
#endif

TEST(ReplaceFile, ReplacesWholeKeepsThePermissionsAndFollowsALink) {
  const ScratchDirectory scratch;
  const fs::path dir = scratch.path();
  const fs::path file = dir / "table";
  put(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  put(file, "new and longer");
  EXPECT_EQ(fileBytes(file), "new and longer");
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Through a link the file it points to is replaced; the link stays a link.
  fs::create_directory(dir / "elsewhere");
  put(dir / "elsewhere" / "real", "linked");
  fs::create_symlink(dir / "elsewhere" / "real", dir / "link");
  put(dir / "link", "through the link");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(fileBytes(dir / "elsewhere" / "real"), "through the link");

  // Nothing is left beside the files.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) {
    ++entries;
  }
  EXPECT_EQ(entries, 3u);
}

TEST(ReplaceFile, AReplacementThatFailsLeavesTheOldFileAndNothingBeside) {
  const ScratchDirectory scratch;
  const fs::path dir = scratch.path();
  const fs::path file = dir / "table";
  put(file, "old");
  {
    // Abandoned before its commit: the old file stays, the temporary file goes.
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(file.string(), file.string() + ".tmp"), std::nullopt);
    ASSERT_EQ(replacement.write("half of the new"), std::nullopt);
    EXPECT_TRUE(fs::exists(file.string() + ".tmp"));
  }
  EXPECT_EQ(fileBytes(file), "old");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // A stale temporary file of a replacement cut short is no obstacle.
  put(dir / "table.tmp", "stale");
  FileReplacement replacement;
  ASSERT_EQ(replacement.begin(file.string(), file.string() + ".tmp"), std::nullopt);
  ASSERT_EQ(replacement.write("new"), std::nullopt);
  ASSERT_EQ(replacement.commit(), std::nullopt);
  EXPECT_EQ(fileBytes(file), "new");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // A folder in the target's place: the rename fails and says so.
  fs::create_directory(dir / "folder");
  const auto failure = replaceFile((dir / "folder").string(), "x");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->step, FileReplacement::Failure::Step::Rename);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(FileInFolder, AnEmptyFolderIsTheCurrentOne) {
  EXPECT_EQ(fileInFolder("", kHighScoreFileName), "VORLIX.HS");
  EXPECT_EQ(fileInFolder("data", kHighScoreFileName), "data/VORLIX.HS");
  EXPECT_EQ(fileInFolder("/", "replays"), "/replays");
  EXPECT_EQ(fileInFolder("data/", "replays"), "data/replays");
}

}  // namespace
}  // namespace vorlix
