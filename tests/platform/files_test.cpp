#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/platform.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

// The table ABC 1250 level 4, XYZ 300 level 2 and eight free rows, as the game saves it.
std::string exampleFile() {
  std::string bytes = "\"ABC\",1250,4\r\n\"XYZ\",300,2\r\n";
  for (int i = 0; i < 8; ++i) {
    bytes += "\"\",-1,0\r\n";
  }
  return bytes + "\x1a";
}

const std::vector<FieldType> kRecord = {FieldType::String, FieldType::Single, FieldType::Integer};

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() { platform.emplace(host, dir.string()); }
  fs::path path(const std::string& name = "VORLIX.HS") const { return dir / name; }
  void put(const std::string& bytes, const std::string& name = "VORLIX.HS") const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name = "VORLIX.HS") const { return fileBytes(path(name)); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      names.push_back(e.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every record of the file as "initials|score|level", and the error that stopped the reading.
  std::pair<std::vector<std::string>, std::string> readAll(const std::string& bytes) {
    put(bytes);
    std::vector<std::string> records;
    std::string error;
    platform->openFile(1, "VORLIX.HS", FileMode::Input);
    try {
      while (!platform->endOfFile(1) && records.size() < 20) {
        const std::vector<PrintItem> f = platform->readFields(1, kRecord);
        records.push_back(std::get<std::string>(f[0]) + "|" +
                          std::to_string(std::get<double>(f[1])) + "|" +
                          std::to_string(static_cast<int>(std::get<double>(f[2]))));
      }
    } catch (const FileError& e) {
      error = e.what();
    }
    platform->closeFiles();
    return {records, error};
  }
  std::string fileError(const std::function<void()>& f) {
    try {
      f();
    } catch (const FileError& e) {
      return e.what();
    }
    return "no error";
  }

  ScratchDirectory scratch{"vorlix-files"};
  fs::path dir{scratch.path()};
  HeadlessHost host;
  std::optional<Platform> platform;
};

TEST_F(FilesTest, WritesTheExampleTableByteForByteAndReadsItBack) {
  put("an old table that is longer than the new one will be, by far, by far, by far, by far...");
  platform->openFile(1, "VORLIX.HS", FileMode::Output);
  platform->writeFields(1, {std::string("ABC"), 1250.0, 4.0});
  platform->writeFields(1, {std::string("XYZ"), 300.0, 2.0});
  for (int i = 0; i < 8; ++i) {
    platform->writeFields(1, {std::string(), -1.0, 0.0});
  }
  platform->closeFiles();
  EXPECT_EQ(get(), exampleFile());
  EXPECT_EQ(get().size(), 100u);
  EXPECT_EQ(entries(), std::vector<std::string>{"VORLIX.HS"});

  const auto [records, error] = readAll(exampleFile());
  EXPECT_EQ(error, "");
  ASSERT_EQ(records.size(), 10u);
  EXPECT_EQ(records[0], "ABC|1250.000000|4");
  EXPECT_EQ(records[1], "XYZ|300.000000|2");
  EXPECT_EQ(records[9], "|-1.000000|0");
}

TEST_F(FilesTest, WritesNumbersWithoutBlanksInUpToSevenDigits) {
  platform->openFile(2, "N", FileMode::Output);
  platform->writeFields(2, {0.0, -0.0, -1.0, 9999999.0, 1e7, 123456789.0, 0.5, -1.25, 1.5e-5,
                            static_cast<double>(1.1f)});
  platform->writeFields(2, {std::string("A, B \""), std::string()});
  platform->writeFields(2, {});
  platform->closeFiles();
  // A double quote inside a string would end its field early: it is written as an apostrophe.
  EXPECT_EQ(get("N"),
            "0,0,-1,9999999,1E+07,1.234568E+08,0.5,-1.25,1.5E-05,1.1\r\n"
            "\"A, B '\",\"\"\r\n\r\n\x1a");

  // Initials with a quote, as a damaged unquoted field gives them, keep their record whole.
  platform->openFile(1, "VORLIX.HS", FileMode::Output);
  platform->writeFields(1, {std::string("A\"A"), 45.0, 3.0});
  platform->writeFields(1, {std::string("\"\"\""), 44.0, 2.0});
  platform->closeFiles();
  const auto [records, error] = readAll(get());
  EXPECT_EQ(records, (std::vector<std::string>{"A'A|45.000000|3", "'''|44.000000|2"}));
  EXPECT_EQ(error, "");
}

TEST_F(FilesTest, ReaderCopesWithDamagedAndOddFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> records;
    std::string error;
  };
  const std::string big(300, '9');
  const Case cases[] = {
      {"NULs anywhere are ignored",
       std::string("\0\"A\0BC\",12\0"
                   "50,\0"
                   "4\r\0\n\0\x1a",
                   19),
       {"ABC|1250.000000|4"},
       ""},
      {"bytes after the mark are not data",
       "\"ABC\",1,2\r\n\x1a\"XYZ\",3,4\r\n",
       {"ABC|1.000000|2"},
       ""},
      {"only the mark", "\x1a\"ABC\",1,2\r\n", {}, ""},
      {"no mark, no last line end",
       "\"ABC\",1,2\r\n\"D\",5,6",
       {"ABC|1.000000|2", "D|5.000000|6"},
       ""},
      {"lone line feeds end lines", "\"A\",1,2\n\"B\",3,4\n", {"A|1.000000|2", "B|3.000000|4"}, ""},
      {"quotes hold commas and blanks; the rest of the field is skipped",
       "  \"A, B\" junk, 12 , -7 trailing\r\n",
       {"A, B|12.000000|-7"},
       ""},
      {"an unquoted string runs to the comma", "AB C,1,2\r\n", {"AB C|1.000000|2"}, ""},
      {"fields beyond the record are skipped with the line",
       "\"A\",1,2,99,\"x\"\r\n\"B\",3,4\r\n",
       {"A|1.000000|2", "B|3.000000|4"},
       ""},
      {"an empty number reads as 0, halves round away from 0",
       "\"A\",,2.5\r\n\"B\",1,-2.5\r\n",
       {"A|0.000000|3", "B|1.000000|-3"},
       ""},
      {"exponents",
       "\"A\",1.5E3,1D1\r\n\"B\",-2.5e-2,32767\r\n",
       {"A|1500.000000|10", "B|-0.025000|32767"},
       ""},
      {"an unclosed quote ends at the line end",
       "\"ABC,1,2\r\n\"D\",5,6\r\n",
       {},
       "Input past end"},
      {"a cut record",
       "\"ABC\",1250,4\r\n\"XYZ\",300\r\n",
       {"ABC|1250.000000|4"},
       "Input past end"},
      {"a record cut by the end of the data", "\"ABC\",1250\x1a,4\r\n", {}, "Input past end"},
      {"an empty line before the mark",
       "\"ABC\",1,2\r\n\r\n\x1a",
       {"ABC|1.000000|2"},
       "Input past end"},
      {"text where a number should be", "\"ABC\",12x,4\r\n", {}, "Type mismatch"},
      {"a sign alone", "\"ABC\",-,4\r\n", {}, "Type mismatch"},
      {"a single beyond range", "\"ABC\",3.5E38,4\r\n", {}, "Overflow"},
      {"a huge exponent", "\"ABC\",1E999999999,4\r\n", {}, "Overflow"},
      {"three hundred digits", "\"ABC\"," + big + ",4\r\n", {}, "Overflow"},
      {"an integer beyond range", "\"ABC\",1,32768\r\n", {}, "Overflow"},
      {"a negative integer beyond range", "\"ABC\",1,-32769\r\n", {}, "Overflow"},
      {"a tiny number is zero", "\"ABC\",1E-99999,-32768\r\n", {"ABC|0.000000|-32768"}, ""},
      {"nothing is read beyond 64 KiB",
       "\"ABC\",1,2\r\n" + std::string(65536, ' ') + "\"XYZ\",3,4\r\n",
       {"ABC|1.000000|2"},
       "Input past end"},
      {"a field running past 64 KiB",
       "\"" + std::string(70000, 'x') + "\",1,2\r\n",
       {},
       "Input past end"},
  };
  for (const Case& c : cases) {
    const auto [records, error] = readAll(c.bytes);
    EXPECT_EQ(records, c.records) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST_F(FilesTest, LongFieldsAreReadOnButNotKept) {
  const std::string longText(30000, 'x');
  const auto [records, error] = readAll("\"" + longText + "\",1,2\r\n" + longText + ",3,4\r\n");
  EXPECT_EQ(error, "");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], std::string(255, 'x') + "|1.000000|2");
  EXPECT_EQ(records[1], std::string(255, 'x') + "|3.000000|4");
}

TEST_F(FilesTest, OpenChecksNumbersModesAndNames) {
  fs::create_directory(path("ADIR"));
  EXPECT_EQ(fileError([&] { platform->openFile(0, "X", FileMode::Output); }), "Bad file number");
  EXPECT_EQ(fileError([&] { platform->openFile(4, "X", FileMode::Output); }), "Bad file number");
  EXPECT_EQ(fileError([&] { platform->readFields(2, kRecord); }), "Bad file number");
  EXPECT_EQ(fileError([&] { platform->openFile(1, "MISSING", FileMode::Input); }),
            "File not found");
  EXPECT_EQ(fileError([&] { platform->openFile(1, "ADIR", FileMode::Input); }),
            "Path/File access error");
  EXPECT_EQ(fileError([&] { platform->openFile(1, "ADIR", FileMode::Random); }),
            "Path/File access error");
  EXPECT_EQ(fileError([&] { platform->openFile(1, "NODIR/X", FileMode::Random); }),
            "Path/File access error");
  platform->openFile(3, "OUT", FileMode::Output);
  EXPECT_EQ(fileError([&] { platform->openFile(3, "OTHER", FileMode::Input); }),
            "File already open");
  EXPECT_EQ(fileError([&] { platform->readFields(3, kRecord); }), "Bad file mode");
  EXPECT_EQ(fileError([&] { platform->endOfFile(3); }), "Bad file mode");
  platform->closeFiles();
  put("\"A\",1,2\r\n", "IN");
  platform->openFile(3, "IN", FileMode::Input);
  EXPECT_EQ(fileError([&] { platform->writeFields(3, {1.0}); }), "Bad file mode");
  platform->closeFiles();
  EXPECT_EQ(get("OUT"), "\x1a");
}

TEST_F(FilesTest, RandomModeOnlyMakesSureTheFileExists) {
  platform->openFile(1, "VORLIX.HS", FileMode::Random);
  platform->closeFiles();
  EXPECT_TRUE(fs::exists(path()));
  EXPECT_EQ(get(), "");
  put(exampleFile());
  platform->openFile(1, "VORLIX.HS", FileMode::Random);
  platform->closeFiles();
  EXPECT_EQ(get(), exampleFile());
  EXPECT_EQ(entries(), std::vector<std::string>{"VORLIX.HS"});
}

TEST_F(FilesTest, TheOldFileStaysUntilTheNewOneIsClosedWhole) {
  put(exampleFile());
  fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  platform->openFile(1, "VORLIX.HS", FileMode::Output);
  platform->writeFields(1, {std::string("NEW"), 5.0, 1.0});
  EXPECT_EQ(get(), exampleFile());  // nothing lost while the save is under way
  platform->closeFiles();
  EXPECT_EQ(get(), "\"NEW\",5,1\r\n\x1a");
  EXPECT_EQ(fs::status(path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), std::vector<std::string>{"VORLIX.HS"});

  // A save given up half way (the program goes with the file open) changes nothing.
  platform->openFile(1, "VORLIX.HS", FileMode::Output);
  platform->writeFields(1, {std::string("HALF"), 1.0, 1.0});
  platform.reset();
  EXPECT_EQ(get(), "\"NEW\",5,1\r\n\x1a");
  EXPECT_EQ(entries(), std::vector<std::string>{"VORLIX.HS"});
}

TEST_F(FilesTest, AReadOnlyFileOrADirectoryInTheWayIsRefusedAndLeftAlone) {
  put(exampleFile());
  fs::permissions(path(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(fileError([&] { platform->openFile(1, "VORLIX.HS", FileMode::Output); }),
            "Permission denied");
  EXPECT_EQ(get(), exampleFile());
  fs::create_directory(path("SUBDIR"));
  EXPECT_EQ(fileError([&] { platform->openFile(1, "SUBDIR", FileMode::Output); }),
            "Path/File access error");
  EXPECT_TRUE(fs::is_directory(path("SUBDIR")));
  EXPECT_EQ(entries().size(), 2u);  // no temporary file behind
  // The slot is free again: the file can be read as before.
  EXPECT_EQ(readAll(exampleFile()).first.size(), 10u);
}

// A save whose writing fails (here: the disk takes only 40 bytes) keeps the old file whole,
// leaves no temporary file behind and leaves the file closed.
// Not in the page's build: the browser's machine runs no second process to fill a disk in.
#ifndef __EMSCRIPTEN__
TEST_F(FilesTest, AFailedWriteKeepsTheOldFile) {
  put(exampleFile());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{40, 40};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int status = 0;
    try {
      platform->openFile(1, "VORLIX.HS", FileMode::Output);
      for (int i = 0; i < 10; ++i) {
        platform->writeFields(1, {std::string("ABC"), 1.0, 2.0});
      }
    } catch (const FileError&) {
      status |= 1;
    }
    try {
      platform->closeFiles();
    } catch (const FileError&) {
      status |= 2;
    }
    try {
      platform->openFile(1, "VORLIX.HS", FileMode::Input);  // not still open
      platform->closeFiles();
    } catch (const FileError&) {
      status |= 4;
    }
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the write failed, nothing else did
  EXPECT_EQ(get(), exampleFile());
  EXPECT_EQ(entries(), std::vector<std::string>{"VORLIX.HS"});
}
#endif

// Writes a small table to VORLIX.HS through the services; the FileError's message when that
// fails, "" when it is saved.
std::string saveSmallTable(Platform& platform, const std::string& initials) {
  try {
    platform.openFile(1, "VORLIX.HS", FileMode::Output);
    platform.writeFields(1, {initials, 5.0, 1.0});
    platform.closeFiles();
  } catch (const FileError& e) {
    try {
      platform.closeFiles();
    } catch (const FileError&) {
    }
    return e.what();
  }
  return "";
}

// A save cut short by a kill leaves its temporary file behind. The next save removes it; files
// left by saves of other programs under another name do not stand in its way either.
TEST_F(FilesTest, TemporaryFilesLeftBehindDoNotStopTheNextSave) {
  put(exampleFile());
  put("half a table", "VORLIX.HS.tmp");
  fs::permissions(path("VORLIX.HS.tmp"), fs::perms::owner_read);
  for (int i = 0; i < 100; ++i) {
    put("", "VORLIX.HS.tmp" + std::to_string(::getpid()) + "-" + std::to_string(i));
  }
  EXPECT_EQ(saveSmallTable(*platform, "NEW"), "");
  EXPECT_EQ(get(), "\"NEW\",5,1\r\n\x1a");
  EXPECT_FALSE(fs::exists(path("VORLIX.HS.tmp")));
  EXPECT_FALSE(fs::exists(path("VORLIX.HS.lock")));
}

// Only one game saves at a time: a save waits while another holds the lock beside the file, and
// gives up after a few seconds rather than hold the game up.
// Not in the page's build: the browser's machine runs no second process.
#ifndef __EMSCRIPTEN__
TEST_F(FilesTest, ASaveWaitsForTheLockAndGivesUpInTime) {
  put(exampleFile());
  auto holdLock = [&] {
    const int fd = ::open(path("VORLIX.HS.lock").c_str(), O_RDONLY | O_CREAT, 0666);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    return fd;
  };

  // Held by another program that lets go after a moment: the save waits for it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    holdLock();
    if (::write(ready[1], "x", 1) != 1) {
      ::_exit(1);
    }
    ::usleep(300000);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the child holds the lock
  EXPECT_EQ(saveSmallTable(*platform, "WTD"), "");
  EXPECT_EQ(get(), "\"WTD\",5,1\r\n\x1a");
  ::close(ready[0]);
  ::close(ready[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // Held for good: the save gives up, and the file is as it was.
  const int held = holdLock();
  EXPECT_EQ(saveSmallTable(*platform, "NEW"), "In use by another game");
  EXPECT_EQ(get(), "\"WTD\",5,1\r\n\x1a");
  ::close(held);
  EXPECT_EQ(saveSmallTable(*platform, "NEW"), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"VORLIX.HS"});
}
#endif

// Something other than a plain file in the lock's place stops every save; the failure names the
// lock and says what it is, and leaves the table and the thing in its place as they were.
// Not in the page's build: the browser's file system has no pipes, sockets or links.
#ifndef __EMSCRIPTEN__
TEST_F(FilesTest, ALockThatIsNoPlainFileIsNamedInTheFailure) {
  const std::string lock = path("VORLIX.HS.lock").string();
  struct Case {
    const char* what;
    std::function<void()> make;
    fs::file_type type;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"folder", [&] { fs::create_directory(lock); }, fs::file_type::directory,
       "VORLIX.HS.lock is a folder"},
      {"named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, fs::file_type::fifo,
       "VORLIX.HS.lock is a named pipe"},
      {"socket",
       [&] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(lock.size(), sizeof address.sun_path);
         lock.copy(address.sun_path, lock.size());
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       fs::file_type::socket, "VORLIX.HS.lock is a socket"},
      {"link", [&] { fs::create_symlink("VORLIX.HS", lock); }, fs::file_type::symlink,
       "VORLIX.HS.lock is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(exampleFile());
    c.make();
    EXPECT_EQ(saveSmallTable(*platform, "NEW"), c.failure);
    EXPECT_EQ(get(), exampleFile());
    EXPECT_EQ(fs::symlink_status(lock).type(), c.type);
    fs::remove(lock);
  }
}
#endif

// A VORLIX.HS that is a symbolic link stays one: the new table replaces the file it points to.
TEST_F(FilesTest, ALinkStaysALinkToTheNewTable) {
  fs::create_directory(path("shared"));
  put(exampleFile(), "shared/table");
  fs::create_symlink("shared/table", path());
  EXPECT_EQ(saveSmallTable(*platform, "NEW"), "");
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_EQ(get("shared/table"), "\"NEW\",5,1\r\n\x1a");
  EXPECT_EQ(entries(), (std::vector<std::string>{"VORLIX.HS", "shared"}));
  EXPECT_EQ(fs::directory_iterator(path("shared"))->path().filename(), "table");

#ifdef __EMSCRIPTEN__
  return;  // the browser's file system makes a link's missing target; no page ever has a link
#endif
  // A link to nowhere is not replaced by a file of its own.
  fs::remove(path("shared/table"));
  EXPECT_EQ(saveSmallTable(*platform, "NEW"), "Path/File access error");
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_TRUE(fs::is_empty(path("shared")));
}

}  // namespace
}  // namespace vorlix
