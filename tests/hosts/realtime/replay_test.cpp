// Writing a run's replay: what is in the file when, which runs are kept, and a folder that
// cannot take it.

#include "hosts/realtime/replay.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/headless/headless_host.h"
#include "hosts/realtime/watched_replay.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

class ReplayRecorderTest : public ::testing::Test {
 protected:
  ReplayStart start() const {
    ReplayStart s;
    s.folder = folder.string();
    s.startLocal.tm_year = 126;
    s.startLocal.tm_mon = 11;
    s.startLocal.tm_mday = 23;
    s.startLocal.tm_hour = 14;
    s.startLocal.tm_min = 2;
    s.startLocal.tm_sec = 7;
    s.startSecondOfDay = 14 * 3600 + 2 * 60 + 7;
    s.tickMicros = 55000;
    s.scores.absent = true;
    return s;
  }

  ScratchDirectory scratch{"vorlix-replays"};
  fs::path folder = fs::path(scratch.path()) / "replays";
  // What the recorder tells, a line each.
  std::string errors;
  ReplayRecorder::Trouble tell = [this](const std::string& line) { errors += line + "\n"; };
  HeadlessHost host;
  Platform platform{host};
  Game game{platform};
};

// The file starts with the first key; a kill at any moment leaves the replay up to the last game
// that ended; the rest follows at the program's end.
TEST_F(ReplayRecorderTest, TheFileHoldsEveryGameAsSoonAsItEnds) {
  ReplayRecorder recorder(start(), tell);
  EXPECT_EQ(recorder.path(), "");
  recorder.keysEntered(500, {Key{'a', 0}, Key{0, scan::kUp}});
  const fs::path path = recorder.path();
  EXPECT_EQ(path.filename(), "2026-12-23_14-02-07.replay");
  const std::string header =
      "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n"
      "0 scores -\n";
  const std::string firstKeys = header + "500 key a Up\n";
  EXPECT_EQ(fileBytes(path), firstKeys);
  recorder.keysEntered(700, {Key{'b', 0}});
  game.flow.livesLeft = 2;
  game.flow.ticks = 10;
  recorder.noticeGame(game, 900);  // still playing
  EXPECT_EQ(fileBytes(path), firstKeys);
  game.flow.livesLeft = -1;
  game.flow.score = 1250;
  game.flow.level = 3;
  game.frontEnd.playerInitials = "ABC";
  recorder.noticeGame(game, 1000);
  recorder.noticeGame(game, 1200);  // the same game, seen again at the menu
  const std::string firstGame =
      firstKeys + "700 key b\n# game 1 ended at 1000: ABC score 1250 level 3 ticks 10\n";
  EXPECT_EQ(fileBytes(path), firstGame);
  recorder.keysEntered(1500, {Key{'q', 0}});
  EXPECT_EQ(fileBytes(path), firstGame);
  recorder.finish();
  EXPECT_EQ(fileBytes(path), firstGame + "1500 key q\n");
  EXPECT_EQ(errors, "");
}

// A disk that fills up: the file is cut back to its last whole line, so every line in it is
// whole and it plays up to there; a replay that keeps no key at all is no replay.
TEST_F(ReplayRecorderTest, AFullDiskLeavesOnlyWholeLines) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser's file system has no limit on a file's size";
#else
  const std::string header =
      "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n"
      "0 scores -\n";
  const std::string firstKeys = header + "500 key a Up\n";
  // Beyond the limit a write is cut short, and the next one fails: a disk that fills up.
  struct FileSizeLimit {
    rlimit was{};
    void (*signal)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) : signal(std::signal(SIGXFSZ, SIG_IGN)) {
      ::getrlimit(RLIMIT_FSIZE, &was);
      rlimit limit = was;
      limit.rlim_cur = bytes;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
      ::setrlimit(RLIMIT_FSIZE, &was);
      std::signal(SIGXFSZ, signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  };
  struct Case {
    rlim_t limit;
    std::string kept;  // empty: no file at all
  };
  for (const Case& c : {Case{firstKeys.size() + 15, firstKeys + "700 key b\n"},
                        Case{firstKeys.size() + 3, firstKeys}, Case{header.size() + 4, ""},
                        Case{10, ""}, Case{0, ""}}) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    errors.clear();
    std::string path;
    {
      const FileSizeLimit limit(c.limit);
      ReplayRecorder recorder(start(), tell);
      recorder.keysEntered(500, {Key{'a', 0}, Key{0, scan::kUp}});
      recorder.keysEntered(700, {Key{'b', 0}});
      game.flow.livesLeft = -1;
      game.frontEnd.playerInitials = "ABC";
      recorder.noticeGame(game, 1000);
      recorder.keysEntered(1500, {Key{'q', 0}});
      recorder.finish(2000);
      path = recorder.path();
      EXPECT_EQ(path.empty(), c.kept.empty()) << c.limit;
    }
    // The line on stderr says what is left: a replay that ends early, or none.
    const std::string said = c.kept.empty()
                                 ? "vorlix: the replay is not kept: cannot write "
                                 : "vorlix: the replay ends early, at its last whole line: "
                                   "cannot write ";
    EXPECT_EQ(errors.rfind(said, 0), 0u) << c.limit << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(fs::is_empty(folder), c.kept.empty()) << c.limit;
    if (!c.kept.empty()) {
      EXPECT_EQ(fileBytes(path), c.kept) << c.limit;
    }
  }
#endif
}

// A run cut short (the window closed in the middle of a board) ends where it stopped, once.
TEST_F(ReplayRecorderTest, ARunCutShortEndsWhereItStopped) {
  ReplayRecorder recorder(start(), tell);
  recorder.keysEntered(500, {Key{'a', 0}});
  recorder.keysEntered(2000, {Key{0, scan::kRight}});
  recorder.finish(2345);
  recorder.finish(2400);  // the end of the program after it
  EXPECT_EQ(fileBytes(recorder.path()),
            "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n0 scores -\n"
            "500 key a\n2000 key Right\n2345 end\n");
}

// Launches in which no key ever reached the game keep nothing and push no real run out.
TEST_F(ReplayRecorderTest, ARunThatNoKeyReachedKeepsNoReplay) {
  fs::create_directories(folder);
  for (int i = 0; i < ReplayRecorder::kKeptRuns; ++i) {
    std::ofstream(folder / ("2025-01-01_00-00-" + std::to_string(1000 + i) + ".replay"));
  }
  for (int launch = 0; launch < 20; ++launch) {
    ReplayRecorder recorder(start(), tell);
    game.flow.livesLeft = 2;
    recorder.noticeGame(game, 100);
    recorder.finish(5000);
    EXPECT_EQ(recorder.path(), "");
  }
  int runs = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
    ++runs;
  }
  EXPECT_EQ(runs, ReplayRecorder::kKeptRuns);
  EXPECT_TRUE(fs::exists(folder / "2025-01-01_00-00-1000.replay"));
  EXPECT_EQ(errors, "");
}

TEST_F(ReplayRecorderTest, TheNewestRunsAndEveryPersonalHighAreKept) {
  fs::create_directories(folder);
  for (int i = 0; i < 105; ++i) {
    std::ofstream(folder / ("2025-01-01_00-00-" + std::to_string(1000 + i) + ".replay"));
  }
  for (const char* kept : {"2024-05-05_10-00-00-high.replay", "notes.txt"}) {
    std::ofstream(folder / kept);
  }
  ReplayRecorder recorder(start(), tell);
  recorder.keysEntered(100, {Key{'a', 0}});
  recorder.personalHigh();
  int ordinary = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    ordinary += name.ends_with(".replay") && !name.ends_with("-high.replay") ? 1 : 0;
  }
  EXPECT_EQ(ordinary, ReplayRecorder::kKeptRuns - 1);  // the new run is kept for its high
  EXPECT_FALSE(fs::exists(folder / "2025-01-01_00-00-1005.replay"));  // the oldest went
  EXPECT_TRUE(fs::exists(folder / "2025-01-01_00-00-1006.replay"));
  EXPECT_TRUE(fs::exists(folder / "2024-05-05_10-00-00-high.replay"));
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  EXPECT_EQ(fs::path(recorder.path()).filename(), "2026-12-23_14-02-07-high.replay");
  EXPECT_TRUE(fs::exists(recorder.path()));
}

// Runs go oldest first: by the second they started, then by their number within it (none is
// the first, then -2, -3, ... -10), never by the names' text.
TEST_F(ReplayRecorderTest, RunsOfOneSecondGoInTheOrderTheyStarted) {
  fs::create_directories(folder);
  const std::string second = "2026-01-01_00-00-00";
  std::ofstream(folder / "2025-12-31_23-59-59-7.replay");
  std::ofstream(folder / (second + ".replay"));
  for (int n = 2; n <= 102; ++n) {
    std::ofstream(folder / (second + "-" + std::to_string(n) + ".replay"));
  }
  ReplayRecorder recorder(start(), tell);
  recorder.keysEntered(100, {Key{'a', 0}});
  for (const std::string& gone : {std::string("2025-12-31_23-59-59-7.replay"), second + ".replay",
                                  second + "-2.replay", second + "-3.replay"}) {
    EXPECT_FALSE(fs::exists(folder / gone)) << gone;
  }
  for (const std::string& kept : {second + "-4.replay", second + "-10.replay",
                                  second + "-100.replay", second + "-102.replay"}) {
    EXPECT_TRUE(fs::exists(folder / kept)) << kept;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
            ReplayRecorder::kKeptRuns);
}

TEST_F(ReplayRecorderTest, TwoRunsStartedInOneSecondKeepBothReplays) {
  ReplayRecorder first(start(), tell);
  ReplayRecorder second(start(), tell);
  first.keysEntered(100, {Key{'a', 0}});
  second.keysEntered(100, {Key{'a', 0}});
  EXPECT_EQ(fs::path(first.path()).filename(), "2026-12-23_14-02-07.replay");
  EXPECT_EQ(fs::path(second.path()).filename(), "2026-12-23_14-02-07-2.replay");
}

TEST_F(ReplayRecorderTest, AFolderThatCannotTakeItCostsOneLineAndNothingElse) {
  std::ofstream(fs::path(scratch.path()) / "file");
  ReplayStart s = start();
  s.folder = (fs::path(scratch.path()) / "file" / "replays").string();
  ReplayRecorder recorder(s, tell);
  recorder.keysEntered(10, {Key{'a', 0}});
  game.flow.livesLeft = -1;
  game.flow.ticks = 5;
  recorder.noticeGame(game, 20);
  recorder.finish();
  const std::string said = errors;
  EXPECT_NE(said.find("vorlix: the replay is not kept: "), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
}

TEST_F(ReplayRecorderTest, TheStartingTableIsTheFilesBytesOrNone) {
  EXPECT_TRUE(startingScores(scratch.path()).absent);
  const std::string bytes("\"ABC\",5,1\r\n\x1a\0\xff", 14);
  std::ofstream(fs::path(scratch.path()) / "VORLIX.HS", std::ios::binary) << bytes;
  const StartingScores scores = startingScores(scratch.path());
  EXPECT_FALSE(scores.absent);
  EXPECT_EQ(scores.bytes, bytes);
#ifndef __EMSCRIPTEN__  // the browser's file system has no named pipes
  // A named pipe nobody writes into in the table's place is not waited on, as the game does not.
  fs::remove(fs::path(scratch.path()) / "VORLIX.HS");
  ASSERT_EQ(::mkfifo((fs::path(scratch.path()) / "VORLIX.HS").c_str(), 0666), 0);
  EXPECT_EQ(startingScores(scratch.path()), StartingScores{});
#endif
}

// A replay to watch brings its options and its starting table, which goes into the scratch
// folder; a replay that cannot be played says why and touches nothing.
TEST(WatchedRun, TakesTheOptionsAndPutsTheTableInTheScratchFolder) {
  ScratchDirectory scratch{"vorlix-watch"};
  const std::string folder = scratch.path();
  WatchedRun run;
  EXPECT_EQ(prepareWatchedRun("# options: --clock 14:02:07 --tick-ms 40\n0 scores 41421A\n"
                              "500 key Enter\n900 end\n",
                              folder, run),
            std::nullopt);
  EXPECT_EQ(run.options.startSecondOfDay, 14 * 3600 + 2 * 60 + 7);
  EXPECT_EQ(run.options.tickMs, 40);
  EXPECT_EQ(run.script.events.size(), 2U);
  EXPECT_EQ(fileBytes(fs::path(folder) / "VORLIX.HS"), "AB\x1A");

  struct Case {
    const char* text;
    const char* problem;
  };
  for (const Case& c : {Case{"# options: --tick-ms 0\n", "script line 1"},
                        Case{"0 scores 41\n100 fly away\n", "line 2"}}) {
    WatchedRun bad;
    const std::optional<std::string> problem = prepareWatchedRun(c.text, folder + "/none", bad);
    ASSERT_TRUE(problem.has_value()) << c.text;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace vorlix
