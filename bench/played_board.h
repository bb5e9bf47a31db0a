#pragma once

// A board in play for the benchmarks of a tick: the game started at a level on the headless
// backend, the automatic player at the keys, and a fresh screen at the same level whenever the
// man is caught or the board is cleared. Only what a benchmark times around `tick` counts.

#include <cstdint>
#include <string>

#include "autoplay/autoplay.h"
#include "bench_support.h"

namespace vorlix::bench {

class PlayedBoard {
 public:
  explicit PlayedBoard(int level) {
    Game& g = headless_.game;
    startUp(g);
    g.flow.score = 0;
    g.flow.livesLeft = 2;
    g.flow.level = static_cast<i16>(level);
    resetBonusBox(g);
    setLevelParameters(g);
    startScreen();
  }

  Game& game() { return headless_.game; }
  const Screen& screen() const { return headless_.platform.screen(); }
  // How many screens were set up so far.
  std::int64_t screens() const { return screens_; }

  // A fresh screen when the last one is over; untimed.
  void startScreenIfOver() {
    Game& g = headless_.game;
    if (g.board.boxesLeft <= 0 || manCaught(g)) {
      startScreen();
    }
  }
  // The player's key for the next tick; untimed.
  void steer() {
    if (auto key = player_.nextKey(headless_.game)) {
      headless_.game.platform.keyboard().push(*key);
    }
  }

 private:
  // Screen set-up as the game loop does it; the automatic player's key stands in for the wait
  // for the start key.
  void startScreen() {
    Game& g = headless_.game;
    setUpScreen(g);
    g.platform.keyboard().clear();
    const Key key = player_.startKey(g);
    g.flow.typeAheadKey =
        key.extended() ? std::string{'\0', static_cast<char>(key.scan)} : std::string(1, key.ch);
    ++screens_;
  }

  HeadlessGame headless_;
  AutoPlayer player_{7};
  std::int64_t screens_ = 0;
};

}  // namespace vorlix::bench
