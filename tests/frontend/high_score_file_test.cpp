#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  EXPECT_EQ(host.saveOutcomes(), std::vector<std::string>{""});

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
      {"more than 64 KiB before the end", abc + std::string(70000, '\0') + abc + "\x1A", 1, false},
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

// A real table is a few hundred bytes: a huge file is read only as far as a generous bound, and
// what lies beyond it counts as damage.
// Not in the page's build: the browser's file system keeps no sparse files.
#ifndef __EMSCRIPTEN__
TEST_F(HighScoreFileTest, AHugeSparseFileIsReadOnlyAsFarAsTheBound) {
  writeHs(record("ABC", "500", "3"));
  std::filesystem::resize_file(hsPath(), std::uintmax_t{10} << 30);
  std::vector<HighScoreEntry> expected = oldRows();
  setRows(expected);
  signInAs("ME ");
  expected[0] = {"ABC", 500, 3};
  expectRows(expected);
  EXPECT_TRUE(fe().playerUnplaced);
  EXPECT_EQ(std::filesystem::file_size(hsPath()), std::uintmax_t{10} << 30);
}
#endif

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
  EXPECT_EQ(host.saveOutcomes(), std::vector<std::string>{"Permission denied"});
  std::filesystem::remove(hsPath());

  // A directory or a named pipe nobody writes into in the file's place: nothing is read (and
  // nothing waits), the player has no row, nothing is saved.
#ifdef __EMSCRIPTEN__
  // The browser's file system has no named pipes.
  for (const bool pipe : {false}) {
#else
  for (const bool pipe : {false, true}) {
#endif
    SCOPED_TRACE(pipe ? "named pipe" : "directory");
    if (pipe) {
      ASSERT_EQ(::mkfifo(hsPath().c_str(), 0666), 0);
    } else {
      std::filesystem::create_directory(hsPath());
    }
    std::vector<HighScoreEntry> rows = oldRows();
    setRows(rows);
    signInAs("ME ");
    expectRows(rows);
    EXPECT_TRUE(fe().playerUnplaced);
    saveHighScores(g());
    EXPECT_EQ(std::filesystem::status(hsPath()).type(),
              pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
    EXPECT_EQ(host.saveOutcomes().back(), "Path/File access error");
    std::filesystem::remove(hsPath());
  }
}

// Not in the page's build: the browser's machine runs no second process to fill a disk in.
#ifndef __EMSCRIPTEN__
TEST_F(HighScoreFileTest, ASaveThatFailsOnTheDiskKeepsTheOldFileAndReturns) {
  // The disk takes only so many bytes of the new table: the new file is 96 bytes, its records
  // 95, so at 95 only the end mark written by the close fails.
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
      const bool told = host.saveOutcomes() == std::vector<std::string>{"Device I/O error"};
      std::_Exit(tableKept && told ? 0 : 1);
    };
    EXPECT_EXIT(saveOnAFullDisk(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readHs(), kExampleFile);
    EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
  }
}
#endif

// No temporary file can be made in a read-only folder, but a file that may be written is written
// in place. (The fault shim's checks show the same for a user who may write anywhere.)
TEST_F(HighScoreFileTest, AReadOnlyDirectoryHasItsFileWrittenInPlace) {
  writeHs(kExampleFile);
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(dir.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user may write into read-only directories";
  }
  setRows({});
  signInAs("ABC");
  EXPECT_EQ(row(0).initials, "ABC");
  row(0).score = 99;
  row(0).level = 5;
  saveHighScores(g());
  EXPECT_EQ(readHs(),
            record("XYZ", "300", "2") + record("ABC", "99", "5") + freeRecords(8) + "\x1A");
  EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
  EXPECT_EQ(host.saveOutcomes(), std::vector<std::string>{""});

  // With no file there, none can be made: the sign-in starts from an empty table and places
  // the player, whose save then says why it failed.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  std::filesystem::remove(hsPath());
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  setRows(oldRows());
  signInAs("ME ");
  std::vector<HighScoreEntry> placed = oldRows();
  placed[9].initials = "ME ";
  placed[9].score = 0;
  expectRows(placed);
  EXPECT_FALSE(fe().playerUnplaced);
  saveHighScores(g());
  EXPECT_EQ(host.saveOutcomes().back(), "Permission denied");
  EXPECT_TRUE(dirEntries().empty());
}

// Games in one folder, each with its own player, as two windows side by side would be.
class SharedFolderTest : public HighScoreFileTest {
 protected:
  struct OtherGame {
    explicit OtherGame(const std::string& directory) : platform(host, directory), game(platform) {
      game.constants.hiScoreFileName = "VORLIX.HS";
      game.constants.fieldBottom = 192;
    }
    HeadlessHost host;
    Platform platform;
    Game game;
  };
  // A sign-in and the table shown after it, as the menu does them.
  static void signIn(Game& game, const std::string& initials) {
    game.frontEnd.playerInitials = initials;
    loadHighScores(game);
    game.platform.setScreenMode(0);
    game.platform.setWidth(40);
    showHighScores(game);
  }
  // A game that ends with `score` at `level`, and the menu's table after it.
  static void play(Game& game, float score, i16 level) {
    game.platform.setScreenMode(1, 1);
    game.flow.score = score;
    game.flow.level = level;
    recordGameResult(game);
    game.platform.setScreenMode(0);
    game.platform.setWidth(40);
    showHighScores(game);
  }
  static std::vector<std::string> shownRows(const Game& game) {
    std::vector<std::string> rows;
    for (const HighScoreEntry& r : game.frontEnd.highScores.rows) {
      if (!r.initials.empty()) {
        rows.push_back(r.initials + " " + std::to_string(static_cast<int>(r.score)));
      }
    }
    return rows;
  }
};

// Each game saves what it read at its sign-in and its own result; neither may cost the other's.
TEST_F(SharedFolderTest, TwoGamesSavingInTurnKeepBothResults) {
  writeHs(kExampleFile);
  OtherGame other(dir.string());
  signIn(g(), "NEW");
  signIn(other.game, "XYZ");
  play(g(), 500, 3);
  play(other.game, 2000, 7);
  EXPECT_EQ(readHs(), record("XYZ", "2000", "7") + record("ABC", "1250", "4") +
                          record("NEW", "500", "3") + freeRecords(7) + "\x1A");
  EXPECT_EQ(shownRows(other.game), (std::vector<std::string>{"XYZ 2000", "ABC 1250", "NEW 500"}));

  // The first game has not seen XYZ's new best.
  play(g(), 600, 4);
  EXPECT_EQ(readHs(), record("XYZ", "2000", "7") + record("ABC", "1250", "4") +
                          record("NEW", "600", "4") + freeRecords(7) + "\x1A");
  EXPECT_EQ(shownRows(g()), (std::vector<std::string>{"XYZ 2000", "ABC 1250", "NEW 600"}));
  EXPECT_EQ(host.saveOutcomes(), (std::vector<std::string>{"", ""}));
}

// Games that each keep a copy of the folder and store it elsewhere, as the tabs of a web page
// keep theirs in the browser: the host brings a file up to date from the store before it is
// opened and stores the table once it is written, so each save reads what the other stored.
class StoredFolderTest : public SharedFolderTest {
 protected:
  class CopyingHost : public HeadlessHost {
   public:
    CopyingHost(std::filesystem::path store, std::filesystem::path folder)
        : store_(std::move(store)), folder_(std::move(folder)) {}
    void fileOpening(const std::string& path, bool writing) override {
      calls.push_back(std::string(writing ? "lock+" : "") + "fetch");
      copyIfThere(store_, folder_, path);
    }
    void fileClosed(const std::string& path, bool written) override {
      calls.push_back(written ? "store+unlock" : "unlock");
      if (written) {
        copyIfThere(folder_, store_, path);
      }
    }
    std::vector<std::string> calls;

   private:
    static void copyIfThere(const std::filesystem::path& from, const std::filesystem::path& to,
                            const std::string& path) {
      const auto name = std::filesystem::path(path).filename();
      std::error_code error;
      std::filesystem::copy_file(from / name, to / name,
                                 std::filesystem::copy_options::overwrite_existing, error);
    }
    std::filesystem::path store_;
    std::filesystem::path folder_;
  };
  struct Tab {
    Tab(const std::filesystem::path& store, const std::filesystem::path& folder)
        : host(store, folder), platform(host, folder.string()), game(platform) {
      game.constants.hiScoreFileName = "VORLIX.HS";
      game.constants.fieldBottom = 192;
    }
    CopyingHost host;
    Platform platform;
    Game game;
  };
  std::filesystem::path folder(const std::string& name) const {
    std::filesystem::create_directory(dir / name);
    return dir / name;
  }
};

TEST_F(StoredFolderTest, TwoCopiesOfTheFolderKeepBothResultsInTheStore) {
  const std::filesystem::path store = folder("store");
  std::ofstream(store / "VORLIX.HS", std::ios::binary) << kExampleFile;
  Tab a(store, folder("a"));
  Tab b(store, folder("b"));
  signIn(a.game, "AAA");
  signIn(b.game, "BBB");
  play(a.game, 50, 1);
  play(b.game, 50, 1);
  EXPECT_EQ(fileBytes(store / "VORLIX.HS"), record("ABC", "1250", "4") + record("XYZ", "300", "2") +
                                                record("AAA", "50", "1") +
                                                record("BBB", "50", "1") + freeRecords(6) + "\x1A");
  EXPECT_EQ(shownRows(b.game),
            (std::vector<std::string>{"ABC 1250", "XYZ 300", "AAA 50", "BBB 50"}));
  // The sign-in reads the stored table; the save locks, reads it again under the lock, and
  // stores what it wrote before it lets go.
  EXPECT_EQ(b.host.calls,
            (std::vector<std::string>{"fetch", "fetch", "lock+fetch", "fetch", "store+unlock"}));
}

TEST_F(StoredFolderTest, ASaveThatCannotBeMadeLetsGoOfTheLockAndStoresNothing) {
  const std::filesystem::path store = folder("store");
  std::ofstream(store / "VORLIX.HS", std::ios::binary) << kExampleFile;
  Tab a(store, folder("a"));
  signIn(a.game, "AAA");
  std::filesystem::create_directory(dir / "a" / "VORLIX.HS.tmp");  // in the save's way
  std::filesystem::create_directory(dir / "a" / "VORLIX.HS.lock");
  play(a.game, 50, 1);
  EXPECT_EQ(a.host.saveOutcomes().size(), 1U);
  EXPECT_FALSE(a.host.saveOutcomes().at(0).empty());
  EXPECT_EQ(a.host.calls.back(), "unlock");
  EXPECT_EQ(fileBytes(store / "VORLIX.HS"), kExampleFile);
}

// Two programs, each a player playing one game after another, save at the same moments.
// Not in the page's build: the browser's machine runs no second process.
#ifndef __EMSCRIPTEN__
TEST_F(SharedFolderTest, TwoProgramsSavingAtOnceKeepEveryResult) {
  constexpr int kGames = 100;
  const std::vector<std::string> players = {"ONE", "TWO"};
  std::vector<pid_t> children;
  for (std::size_t c = 0; c < players.size(); ++c) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      OtherGame game(dir.string());
      signIn(game.game, players[c]);
      for (int i = 1; i <= kGames; ++i) {
        play(game.game, static_cast<float>(i * 10 + static_cast<int>(c)), 1);
      }
      bool allSaved = game.host.saveOutcomes().size() == kGames;
      for (const std::string& outcome : game.host.saveOutcomes()) {
        allSaved = allSaved && outcome.empty();
      }
      std::_Exit(allSaved ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  signIn(g(), "ONE");
  EXPECT_EQ(shownRows(g()), (std::vector<std::string>{"TWO 1001", "ONE 1000"}));
  EXPECT_EQ(dirEntries(), std::set<std::string>{"VORLIX.HS"});
}
#endif

}  // namespace
}  // namespace vorlix
