#pragma once

// A game on the headless backend, started up and standing on a freshly built board of a
// chosen level, as the game loop leaves it just before the first key of play.

#include <string>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"

namespace vorlix::testing {

struct BoardGame {
  HeadlessHost host;
  Platform platform{host};
  Game g{platform};

  explicit BoardGame(int level = 1) {
    startUp(g);
    g.flow.score = 0;
    g.flow.lastLifeMark = 0;
    g.flow.livesLeft = 2;
    g.actors.bonusRow = -1;  // no extra point box lit
    g.actors.bonusColumn = -1;
    startLevel(level);
  }

  // Level set-up and screen set-up, up to the wait for the start key.
  void startLevel(int level) {
    g.flow.level = static_cast<i16>(level);
    setLevelParameters(g);
    startScreen();
  }
  void startScreen() {
    setUpBoard(g);
    showStatusLine(g);
    g.actors.playerDirection = 0;
    g.actors.lastKey.clear();
    g.actors.seekerDirection = 1;
    g.actors.gapSecondsLeft = 0;
  }

  const BoardGeometry& geo() const { return g.board.geometry; }
  i16 entry(int column, int row) const { return g.board.ledger.at(column, row); }
  int pixel(int x, int y) const { return platform.readPixel(x, y); }

  // Key presses as the keyboard delivers them.
  void press(char ch) { platform.keyboard().push(Key{ch, 0}); }
  void pressArrow(std::uint8_t scanCode) { platform.keyboard().push(Key{0, scanCode}); }
  // The last character of a key, as `lastKey` holds it after the key is taken.
  static std::string arrowKeyText(std::uint8_t scanCode) {
    return std::string(1, static_cast<char>(scanCode));
  }

  std::vector<int> toneFrequencies() const {
    std::vector<int> out;
    for (const Tone& t : platform.toneLog()) out.push_back(t.frequency);
    return out;
  }
};

}  // namespace vorlix::testing
