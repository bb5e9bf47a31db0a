#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace vorlix {
namespace {

using testing::FrontEndTest;

std::string record(const std::string& initials, const std::string& score,
                   const std::string& level) {
  return "\"" + initials + "\"," + score + "," + level + "\r\n";
}

std::string freeRecords(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += record("", "-1", "0");
  }
  return bytes;
}

// The table of the example: ABC 1250 at level 4, XYZ 300 at level 2, eight free rows.
const std::string kExampleFile =
    record("ABC", "1250", "4") + record("XYZ", "300", "2") + freeRecords(8) + "\x1A";

class HighScoreFileTest : public FrontEndTest {
 protected:
  // Rows as they stood before a sign-in, to tell which rows a read reached.
  static std::vector<HighScoreEntry> oldRows() {
    std::vector<HighScoreEntry> rows;
    rows.reserve(10);
    for (int i = 0; i < 10; ++i) {
      rows.push_back(
          {"O" + std::to_string(i) + "O", static_cast<float>(100 + i), static_cast<i16>(i + 1)});
    }
    return rows;
  }
  void signInAs(const std::string& initials) {
    fe().playerInitials = initials;
    loadHighScores(g());
  }
  void expectRows(const std::vector<HighScoreEntry>& expected) {
    for (std::size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(row(static_cast<int>(i)).initials, expected[i].initials) << "row " << i;
      EXPECT_EQ(row(static_cast<int>(i)).score, expected[i].score) << "row " << i;
      EXPECT_EQ(row(static_cast<int>(i)).level, expected[i].level) << "row " << i;
    }
  }
};

TEST_F(HighScoreFileTest, TheExampleTableIsWrittenByteForByteAndReadBack) {
  setRows({{"ABC", 1250, 4}, {"XYZ", 300, 2}});
  sortHighScores(g());
  saveHighScores(g());
  EXPECT_EQ(readHs(), kExampleFile);
  EXPECT_EQ(readHs().size(), 100u);
  EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});

  setRows(oldRows());
  signInAs("XYZ");
  expectRows({{"ABC", 1250, 4},
              {"XYZ", 300, 2},
              {"", -1, 0},
              {"", -1, 0},
              {"", -1, 0},
              {"", -1, 0},
              {"", -1, 0},
              {"", -1, 0},
              {"", -1, 0},
              {"", -1, 0}});
  EXPECT_FALSE(fe().playerUnplaced);
  // Reading leaves the file as it was.
  EXPECT_EQ(readHs(), kExampleFile);
}

TEST_F(HighScoreFileTest, TenRecordsOfTheGameReadBackInOrderWithZeroAsMinusOne) {
  std::vector<HighScoreEntry> rows = {{"A,B", 9000, 12}, {" X ", 250, 3}, {"ZER", 0, 1}};
  for (int i = 3; i < 10; ++i) {
    rows.push_back({"P" + std::to_string(i) + "P", 0, 0});
  }
  setRows(rows);
  saveHighScores(g());
  const std::string firstTwo = "\"A,B\",9000,12\r\n\" X \",250,3\r\n";
  EXPECT_EQ(readHs().substr(0, firstTwo.size()), firstTwo);

  setRows({});
  signInAs("ZER");
  rows[2].score = -1;
  for (int i = 3; i < 10; ++i) {
    rows[static_cast<std::size_t>(i)].score = -1;
  }
  expectRows(rows);
}

TEST_F(HighScoreFileTest, AFirstSignInCreatesAnEmptyFileAndPutsThePlayerInTheLastRow) {
  for (bool fileThere : {false, true}) {
    SCOPED_TRACE(fileThere ? "empty file" : "no file");
    if (fileThere) {
      writeHs("");
    }
    std::vector<HighScoreEntry> rows = oldRows();
    setRows(rows);
    signInAs("NEW");
    rows[9].initials = "NEW";
    rows[9].score = 0;  // the level stays the previous holder's
    expectRows(rows);
    EXPECT_EQ(readHs(), "");
    EXPECT_FALSE(fe().playerUnplaced);
    std::filesystem::remove(hsPath());
  }
}

TEST_F(HighScoreFileTest, DamagedFilesKeepTheRowsReadBeforeTheFault) {
  const std::string abc = record("ABC", "500", "3");
  const std::string nul(1, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    int rowsRead;      // rows 0.. this-1 come from the file, as ABC 500 3 ...
    bool playerAdded;  // the read reached its end: a player not in the file gets row 9
  };
  const std::vector<Case> cases = {
      {"empty line before the end mark", abc + abc + "\r\n\x1A", 2, false},
      {"record cut short", abc + "\"DEF\",12", 1, false},
      {"record cut short at its line end", abc + "\"DEF\",12\r\n\x1A", 1, false},
      {"quote left open", abc + "\"DEF,12,3\r\n" + abc + "\x1A", 1, false},
      {"text for a number", abc + "\"DEF\",lots,3\r\n\x1A", 1, false},
      {"score too big for a single", abc + "\"DEF\",1E99,3\r\n\x1A", 1, false},
      {"level too big for an integer", abc + "\"DEF\",12,40000\r\n\x1A", 1, false},
      {"a line of rubbish", abc + "\x01\x02\xff\r\n\x1A", 1, false},
      {"NUL bytes are ignored", nul + "\"AB" + nul + "C\",5" + nul + "00,3\r\n" + nul + "\x1A", 1,
       true},
      {"no end mark", abc + abc, 2, true},
      {"bytes after the end mark", abc + "\x1A" + record("ZZZ", "9", "9") + "junk", 1, true},
      {"padded after the end mark", abc + "\x1A" + std::string(128 - abc.size() - 1, '\x1A'), 1,
       true},
      {"more than ten records",
       [&] {
         std::string bytes;
         for (int i = 0; i < 12; ++i) {
           bytes += abc;
         }
         return bytes + record("ME ", "99", "1") + "\x1A";
       }(),
       10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeHs(c.bytes);
    std::vector<HighScoreEntry> expected = oldRows();
    setRows(expected);
    signInAs("ME ");
    for (int i = 0; i < c.rowsRead; ++i) {
      expected[static_cast<std::size_t>(i)] = {"ABC", 500, 3};
    }
    if (c.playerAdded) {
      expected[9].initials = "ME ";
      expected[9].score = 0;
    }
    expectRows(expected);
    EXPECT_EQ(fe().playerUnplaced, !c.playerAdded);
    // Nothing is left open: the next sign-in reads the file again.
    EXPECT_EQ(readHs(), c.bytes);
    signInAs("ABC");
    EXPECT_EQ(row(0).initials, "ABC");
    EXPECT_FALSE(fe().playerUnplaced);
  }
}

TEST_F(HighScoreFileTest, APlayerFoundBeforeTheFaultKeepsTheirRow) {
  writeHs(record("ME ", "70", "2") + "\"DEF\",");
  setRows(oldRows());
  signInAs("ME ");
  EXPECT_EQ(row(0).initials, "ME ");
  EXPECT_EQ(row(9).initials, "O9O");
  EXPECT_FALSE(fe().playerUnplaced);
}

TEST_F(HighScoreFileTest, AFileThatCannotBeWrittenStaysWhole) {
  std::vector<HighScoreEntry> changed = {{"NEW", 7777, 9}};

  // A read-only file is read but never replaced.
  writeHs(kExampleFile);
  std::filesystem::permissions(
      hsPath(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  setRows({});
  signInAs("XYZ");
  EXPECT_EQ(row(1).initials, "XYZ");
  setRows(changed);
  saveHighScores(g());
  EXPECT_EQ(readHs(), kExampleFile);
  EXPECT_EQ(row(0).initials, "NEW");
  EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
  std::filesystem::remove(hsPath());

  // A directory in the file's place: nothing is read, the player has no row, nothing is saved.
  std::filesystem::create_directory(hsPath());
  std::vector<HighScoreEntry> rows = oldRows();
  setRows(rows);
  signInAs("ME ");
  expectRows(rows);
  EXPECT_TRUE(fe().playerUnplaced);
  saveHighScores(g());
  EXPECT_TRUE(std::filesystem::is_directory(hsPath()));
  EXPECT_TRUE(std::filesystem::is_empty(hsPath()));
  EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
}

TEST_F(HighScoreFileTest, ASaveThatFailsOnTheDiskKeepsTheOldFileAndReturns) {
  // The disk takes only so many bytes of the new table: the new file is 96 bytes, its records
  // 95, so at 95 only the end mark written by the close fails.
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser's machine runs no second process to fill a disk in";
#else
  for (rlim_t room : {rlim_t{40}, rlim_t{95}}) {
    SCOPED_TRACE(room);
    writeHs(kExampleFile);
    setRows({{"NEW", 7777, 9}});
    sortHighScores(g());
    auto saveOnAFullDisk = [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{room, room};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      saveHighScores(g());
      const bool tableKept = row(0).initials == "NEW" && row(0).score == 7777;
      std::_Exit(tableKept ? 0 : 1);
    };
    EXPECT_EXIT(saveOnAFullDisk(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readHs(), kExampleFile);
    EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
  }
#endif
}

TEST_F(HighScoreFileTest, AReadOnlyDirectoryKeepsItsFile) {
  writeHs(kExampleFile);
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(dir.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user may write into read-only directories";
  }
  setRows({});
  signInAs("ABC");
  EXPECT_EQ(row(0).initials, "ABC");
  row(0).score = 99999;
  saveHighScores(g());
  EXPECT_EQ(readHs(), kExampleFile);
  EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});

  // With no file there, none can be made: the sign-in reads nothing and places nobody.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  std::filesystem::remove(hsPath());
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  setRows(oldRows());
  signInAs("ME ");
  expectRows(oldRows());
  EXPECT_TRUE(fe().playerUnplaced);
}

}  // namespace
}  // namespace vorlix
