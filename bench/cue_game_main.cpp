// Writes the replay the sound's benchmark watches in the window: one game with every cue the
// game sounds, played by the automatic player through the window's own clock and key handling
// (on a wall clock that never waits), so the replay is exact. A sign-in, a game at a high start
// level until the extra man's tune and a lit box's two tones have sounded among the box clicks,
// then men lost (the catch tone) up to the game's end and its fanfare, a key the menu beeps at,
// and Q.
//
//   vorlix_cue_game [--seed S] [--start-level L] OUT.replay
//
// Prints the cues the game sounded; exits 1 when one is missing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "hosts/realtime/realtime_run.h"
#include "hosts/script/script.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

// The cues, by a frequency only each of them has.
const std::map<int, const char*> kCues = {
    {3000, "box"},    {1000, "lit box"},   {37, "lost man"},
    {150, "fanfare"}, {1047, "extra man"}, {800, "beep"},
};

class CueHost;

// A wall clock that jumps to wherever it is asked to wait until; a wait for a key asks the
// player.
class InstantWall : public WallClock {
 public:
  explicit InstantWall(CueHost& host) : host_(host) {}
  std::int64_t wallMicros() override { return now_; }
  void idleUntil(std::int64_t untilMicros) override;
  void pass(std::int64_t micros) { now_ += micros; }

 private:
  CueHost& host_;
  std::int64_t now_ = 0;
};

class CueHost : public Host {
 public:
  CueHost(std::uint32_t seed, int startLevel) : player_(seed), startLevel_(startLevel) {}
  void setGame(Game& game) {
    game_ = &game;
    run_.setGame(&game);
  }
  RealtimeRun& run() { return run_; }
  const std::map<int, int>& heard() const { return heard_; }

  std::int64_t nowMicros() override { return run_.nowMicros(); }
  int startSecondOfDay() override { return 20 * 3600; }
  void pollInput(Keyboard& keyboard) override { run_.pollInput(keyboard); }
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override {
    run_.waitUntil(why, untilMicros, keyboard);
  }
  void endTick() override {
    run_.endTick(&platform_->keyboard());
    const bool done = heard_.contains(1047) && heard_.contains(1000);
    player_.setGivenUp(done || game_->flow.ticks > 60000);
    if (const std::optional<Key> key = player_.nextKey(*game_)) {
      run_.clock().keyPressed(*key);
    }
  }
  void toneScheduled(const Tone& tone) override {
    if (tone.frequency > 0) {
      ++heard_[tone.frequency];
    }
  }

  // The player answers a wait for a key a quarter of a second after it began.
  void answer(InstantWall& wall) {
    wall.pass(250'000);
    const Screen& screen = platform_->screen();
    if (screen.mode() == Screen::kGraphicsMode) {
      run_.clock().keyPressed(player_.startKey(*game_));
      return;
    }
    const std::string prompt = screen.textRows().at(24);
    if (prompt.starts_with("Enter your initials")) {
      for (const char ch : std::string("CUE\r")) {
        run_.clock().keyPressed(Key{ch, 0});
      }
    } else if (prompt.starts_with("Please enter selection") && menus_++ == 0) {
      game_->aids.startLevel = static_cast<i16>(startLevel_);
      run_.clock().keyPressed(Key{'p', 0});
    } else if (prompt.starts_with("Please enter selection") && menus_ == 2) {
      run_.clock().keyPressed(Key{'x', 0});  // beeps
    } else if (prompt.starts_with("Please enter selection")) {
      run_.clock().keyPressed(Key{'q', 0});
    } else {
      run_.clock().keyPressed(Key{' ', 0});
    }
  }

 private:
  InstantWall wall_{*this};
  RealtimeRun run_{wall_, kTickMicros};
  AutoPlayer player_;
  int startLevel_;
  Game* game_ = nullptr;
  int menus_ = 0;
  std::map<int, int> heard_;
};

void InstantWall::idleUntil(std::int64_t untilMicros) {
  if (untilMicros >= 0) {
    now_ = std::max(now_, untilMicros);
  } else {
    host_.answer(*this);
  }
}

int run(int argc, char** argv) {
  std::uint32_t seed = 3;
  int startLevel = 15;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (arg == "--start-level" && i + 1 < argc) {
      startLevel = std::stoi(argv[++i]);
    } else if (out.empty() && !arg.starts_with("-")) {
      out = arg;
    } else {
      std::cerr << "usage: vorlix_cue_game [--seed S] [--start-level L] OUT.replay\n";
      return 2;
    }
  }
  if (out.empty()) {
    std::cerr << "usage: vorlix_cue_game [--seed S] [--start-level L] OUT.replay\n";
    return 2;
  }
  ScratchDirectory folder("vorlix-cue-game");
  CueHost host(seed, startLevel);
  std::string lines;
  host.run().clock().onKeysEntered(
      [&](std::int64_t ms, const std::vector<Key>& keys) { lines += keyLine(ms, keys); });
  Platform platform(host, folder.path());
  Game g(platform);
  host.setGame(g);
  try {
    runProgram(g);
  } catch (const ProgramEnd&) {
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  StartingScores none;
  none.absent = true;
  file << optionsLine({"--clock", "20:00:00", "--tick-ms", "55", "--model-byte", "255",
                       "--start-level", std::to_string(startLevel)})
       << scoresLine(none) << lines;
  file.close();
  bool all = true;
  for (const auto& [frequency, name] : kCues) {
    const auto it = host.heard().find(frequency);
    const int count = it == host.heard().end() ? 0 : it->second;
    std::cout << name << ": " << count << "\n";
    all = all && count > 0;
  }
  for (const auto& [frequency, count] : host.heard()) {
    std::cerr << frequency << " Hz: " << count << "\n";
  }
  std::cout << "game over at " << g.flow.score << " points, " << host.nowMicros() / 1000
            << " ms of play\n";
  return file && all ? 0 : 1;
}

}  // namespace
}  // namespace vorlix

int main(int argc, char** argv) {
  return vorlix::run(argc, argv);
}
