// A game played in the window, written down as it goes, plays again headless to the same
// high-score file and the same results.

#include "hosts/realtime/replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "flow/game.h"
#include "hosts/realtime/fake_window.h"
#include "runner/runner.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

namespace fs = std::filesystem;

struct GameEnd {
  std::int64_t atMs = 0;
  std::string initials;
  long score = 0;
  int level = 0;
  long ticks = 0;
};

// A run played in the fake window: the host outlives the platform, which outlives the game.
struct WindowPlay {
  std::unique_ptr<FakeWindowHost> host;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Game> game;
  std::string replay;  // the path of the replay it wrote
};

// Plays in the fake window with a player who presses keys at random moments.
WindowPlay playInTheWindow(const std::string& data, std::uint32_t seed) {
  auto host = std::make_unique<FakeWindowHost>();
  std::mt19937 random(seed);
  host->workPerTick = [&random] {
    // Now and then a tick the machine cannot keep up with.
    return static_cast<std::int64_t>(random() % 20 == 0 ? 90'000 : random() % 8000);
  };
  auto platform = std::make_unique<Platform>(*host, data);
  auto owned = std::make_unique<Game>(*platform);
  Game* game = owned.get();
  host->run.setGame(game);
  // The automatic player at the keyboard: it signs in, plays a few games well and a few not,
  // and presses its keys a moment after it sees each tick, as a person would.
  auto player = std::make_shared<AutoPlayer>(seed);
  auto games = std::make_shared<int>(0);
  FakeWindowHost* window = host.get();
  host->wall.answer = [window, game, player, games]() -> std::optional<Key> {
    const Screen& screen = game->platform.screen();
    if (screen.mode() == Screen::kGraphicsMode) {
      return player->startKey(*game);
    }
    const std::string prompt = screen.textRows()[24];
    if (prompt.starts_with("Enter your initials")) {
      for (const char c : std::string("bc\r")) {
        window->wall.press(window->wall.wallMicros() + 300'000, Key{c, 0});
      }
      return Key{'a', 0};
    }
    if (prompt.starts_with("Please enter selection")) {
      player->setGivenUp(false);
      return Key{++*games > 3 ? 'q' : 'p', 0};
    }
    return Key{' ', 0};
  };
  host->afterTick = [window, game, player, games, &random] {
    // The first game is played well for a while, the others given up on soon.
    player->setGivenUp(game->flow.ticks > (*games == 1 ? 2500 : 300));
    if (const std::optional<Key> key = player->nextKey(*game)) {
      window->wall.press(window->wall.wallMicros() + static_cast<std::int64_t>(random() % 70'000),
                         *key);
    }
  };
  std::string errors;
  ReplayStart start;
  start.folder = data + "/replays";
  start.startLocal.tm_year = 126;
  start.startSecondOfDay = 12 * 3600;
  start.tickMicros = kTickMicros;
  start.scores = startingScores(data);
  host->run.record(std::make_unique<ReplayRecorder>(
      start, [&errors](const std::string& line) { errors += line + "\n"; }));
  try {
    runProgram(*game);
  } catch (const NobodyPresses&) {
  } catch (const ProgramEnd&) {
  }
  host->run.finish();
  EXPECT_EQ(errors, "");
  // The one replay in the folder (a run with a personal high is renamed to be kept).
  std::string path;
  for (const auto& entry : fs::directory_iterator(start.folder)) {
    EXPECT_TRUE(path.empty()) << entry.path();
    path = entry.path().string();
  }
  return WindowPlay{std::move(host), std::move(platform), std::move(owned), path};
}

void checkReplayPlaysTheSame(const std::string& startingTable, std::uint32_t seed) {
  ScratchDirectory window("vorlix-window");
  ScratchDirectory headless("vorlix-headless");
  if (!startingTable.empty()) {
    std::ofstream(fs::path(window.path()) / "VORLIX.HS", std::ios::binary) << startingTable;
  }
  const WindowPlay play = playInTheWindow(window.path(), seed);
  const std::string& replay = play.replay;
  const Game* game = play.game.get();

  // Each game's end, as the replay's comments give it, becomes a snapshot of the headless run.
  std::istringstream lines(fileBytes(replay));
  std::string script;
  std::vector<GameEnd> ends;
  for (std::string line; std::getline(lines, line);) {
    GameEnd end;
    char initials[8] = {};
    int n = 0;
    long long atMs = 0;
    if (std::sscanf(line.c_str(), "# game %d ended at %lld: %3s score %ld level %d ticks %ld", &n,
                    &atMs, initials, &end.score, &end.level, &end.ticks) == 6) {
      end.atMs = atMs;
      end.initials = initials;
      ends.push_back(end);
      line += "\n" + std::to_string(end.atMs) + " json game" + std::to_string(n) + ".json";
    }
    script += line + "\n";
  }
  const std::int64_t lastMs = play.host->run.nowMicros() / 1000;
  script += std::to_string(lastMs) + " json last.json\n";
  const fs::path copy = fs::path(headless.path()) / "replay.txt";
  std::ofstream(copy, std::ios::binary) << script;
  fs::create_directory(fs::path(headless.path()) / "game");
  std::ostringstream out;
  std::ostringstream err;
  {
    // Snapshots go below the folder the runner starts in.
    const fs::path was = fs::current_path();
    fs::current_path(headless.path());
    const int status = runHeadless({"--dir", "game", "replay.txt"}, out, err);
    fs::current_path(was);
    ASSERT_EQ(status, 0) << err.str();
  }

  EXPECT_GT(ends.size(), 1u) << "seed " << seed;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const nlohmann::json state = nlohmann::json::parse(
        fileBytes(headless.path() + "/game" + std::to_string(i + 1) + ".json"));
    EXPECT_EQ(state["playerInitials"], ends[i].initials);
    EXPECT_EQ(state["score"], ends[i].score) << "game " << i + 1;
    EXPECT_EQ(state["level"], ends[i].level) << "game " << i + 1;
    EXPECT_EQ(state["ticks"], ends[i].ticks) << "game " << i + 1;
  }
  const nlohmann::json last = nlohmann::json::parse(fileBytes(headless.path() + "/last.json"));
  EXPECT_EQ(last["ticks"], game->flow.ticks);
  EXPECT_EQ(last["score"], game->flow.score);
  EXPECT_EQ(last["timeMs"], lastMs);
  EXPECT_EQ(fileBytes(fs::path(headless.path()) / "game" / "VORLIX.HS"),
            fileBytes(fs::path(window.path()) / "VORLIX.HS"));
}

TEST(Replay, AWindowRunPlaysTheSameHeadless) {
  for (std::uint32_t seed = 1; seed <= 2; ++seed) {
    checkReplayPlaysTheSame("", seed);
  }
}

TEST(Replay, ARunThatStartedWithAFullTablePlaysTheSameHeadless) {
  std::string table;
  for (int i = 0; i < 10; ++i) {
    table += "\"P" + std::to_string(i) + "X\"," + std::to_string(450 - 45 * i) + "," +
             std::to_string(1 + i % 3) + "\r\n";
  }
  table += '\x1a';
  checkReplayPlaysTheSame(table, 7);
}

}  // namespace
}  // namespace vorlix
