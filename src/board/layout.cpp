// Building a fresh board: the banner, the start places, the ledger, the corner blocks of the
// higher levels and the grid of lines.

#include "flow/game.h"

namespace vorlix {

namespace {

constexpr i16 kBlocked = -1;

enum class Pattern { None, BottomCorners, FourCorners, TopCorners };

Pattern patternOf(i16 level) {
  if (level < 4) {
    return Pattern::None;
  }
  switch (level % 4) {
    case 1:
      return Pattern::BottomCorners;
    case 2:
      return Pattern::FourCorners;
    case 3:
      return Pattern::TopCorners;
    default:
      return Pattern::None;
  }
}

// Takes blocks of boxes out of the board at the corners the pattern names.
void blockCorners(Game& g, Pattern pattern) {
  const BoardGeometry& geo = g.board.geometry;
  BoxLedger& ledger = g.board.ledger;
  const int across = geo.boxesAcross;
  const int down = geo.boxesDown;
  const int lastColumn = across / 3 - 1;
  const int lastRow = pattern == Pattern::FourCorners ? down / 3 - 1 : down / 2 - 1;
  for (int i = 0; i <= lastRow; ++i) {
    for (int j = 0; j <= lastColumn; ++j) {
      if (pattern != Pattern::BottomCorners) {  // top corners, also for four corners
        ledger.at(j, i) = kBlocked;
        ledger.at(across - 1 - j, i) = kBlocked;
        g.board.boxesLeft = wrap16(g.board.boxesLeft - 2);
      }
      if (pattern != Pattern::TopCorners) {  // bottom corners, also for four corners
        ledger.at(j, down - 1 - i) = kBlocked;
        ledger.at(across - 1 - j, down - 1 - i) = kBlocked;
        g.board.boxesLeft = wrap16(g.board.boxesLeft - 2);
      }
    }
  }
}

// The man starts at the top-left corner of the first open box, reading from the top left; the
// seeker at the bottom-right corner of the first open box reading back from the bottom right.
void findStartCorners(Game& g) {
  const BoardGeometry& geo = g.board.geometry;
  const BoxLedger& ledger = g.board.ledger;
  ActorState& a = g.actors;

  bool found = false;
  for (int r = 0; r < geo.boxesDown && !found; ++r) {
    for (int c = 0; c < geo.boxesAcross && !found; ++c) {
      if (ledger.at(c, r) > 0) {
        a.playerX = wrap16(verticalLineX(geo, c));
        a.playerY = wrap16(horizontalLineY(geo, r));
        found = true;
      }
    }
  }
  if (!found) {
    g.platform.endProgram();
  }

  found = false;
  for (int r = geo.boxesDown - 1; r >= 0 && !found; --r) {
    for (int c = geo.boxesAcross - 1; c >= 0 && !found; --c) {
      if (ledger.at(c, r) > 0) {
        a.seekerX = wrap16(verticalLineX(geo, c + 1));
        a.seekerY = wrap16(horizontalLineY(geo, r + 1));
        found = true;
      }
    }
  }
  if (!found) {
    g.platform.endProgram();
  }
}

}  // namespace

void placeAtCorners(Game& g) {
  const BoardGeometry& geo = g.board.geometry;
  g.actors.playerX = geo.boardLeft;
  g.actors.playerY = geo.boardTop;
  g.actors.seekerX = geo.boardRight;
  g.actors.seekerY = geo.boardBottom;
}

void fillBoxLedger(Game& g) {
  const BoardGeometry& geo = g.board.geometry;
  const i16 start = wrap16(2 * geo.boxWidth - 4 * g.board.playerStep + 2 * geo.boxHeight);
  for (int c = 0; c < geo.boxesAcross; ++c) {
    for (int r = 0; r < geo.boxesDown; ++r) {
      g.board.ledger.at(c, r) = start;
    }
  }
  g.board.boxesLeft = wrap16(geo.boxesDown * geo.boxesAcross);
}

void drawGrid(Game& g) {
  const BoardGeometry& geo = g.board.geometry;
  for (int r = 0; r < geo.boxesDown; ++r) {
    for (int c = 0; c < geo.boxesAcross; ++c) {
      if (g.board.ledger.at(c, r) <= 0) {
        continue;  // blocked boxes leave their sides black
      }
      const int x = verticalLineX(geo, c);
      const int y = horizontalLineY(geo, r);
      g.platform.drawBox(x, y, x + geo.boxWidth, y + geo.boxHeight, g.constants.lineColour);
    }
  }
}

void setUpBoard(Game& g) {
  Platform& p = g.platform;
  p.setScreenMode(Screen::kGraphicsMode, 1);
  p.clearScreen();
  p.locate(1, 1);
  p.putImageXor(84, 0, g.presentation.bannerImage);
  computeBoardGeometry(g);
  placeAtCorners(g);
  fillBoxLedger(g);
  const Pattern pattern = patternOf(g.flow.level);
  if (pattern != Pattern::None) {
    blockCorners(g, pattern);
    findStartCorners(g);
  }
  drawGrid(g);
}

}  // namespace vorlix
