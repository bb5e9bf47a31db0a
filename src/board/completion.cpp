// Booking painted line against a box, and what happens when a box is complete.

#include <cmath>

#include "flow/game.h"

namespace vorlix {

namespace {

// The top-left place of an image of the given size centred on a box; a half pixel goes right
// and down.
int centredOn(int boxStart, int boxSide, int imageHalf) {
  return static_cast<int>(std::lround(static_cast<float>(boxStart) +
                                      static_cast<float>(boxSide) * 0.5F -
                                      static_cast<float>(imageHalf)));
}

}  // namespace

void fillBoxInside(Game& g, i16 column, i16 row, int colour) {
  const BoardGeometry& geo = g.board.geometry;
  const int left = verticalLineX(geo, column);
  const int top = horizontalLineY(geo, row);
  g.platform.fillBox(left + 4, top + 4, left + geo.boxWidth - 4, top + geo.boxHeight - 4, colour);
}

void putImageOnBox(Game& g, i16 column, i16 row, const SpriteImage& image) {
  const BoardGeometry& geo = g.board.geometry;
  g.platform.putImageXor(centredOn(verticalLineX(geo, column), geo.boxWidth, 8),
                         centredOn(horizontalLineY(geo, row), geo.boxHeight, 4), image);
}

void bookEdge(Game& g, i16 column, i16 row) {
  PlayfieldState& b = g.board;
  const BoardGeometry& geo = b.geometry;
  if (column < 0 || row < 0) {
    return;
  }
  if (column > geo.boxesAcross - 1 || row > geo.boxesDown - 1) {
    return;
  }
  i16& entry = b.ledger.at(column, row);
  if (entry <= 0) {
    return;  // complete or blocked
  }
  entry = wrap16(entry - b.playerStep);
  if (entry > 0) {
    return;
  }

  b.boxesLeft = wrap16(b.boxesLeft - 1);
  Platform& p = g.platform;

  if (row == g.actors.bonusRow && column == g.actors.bonusColumn) {
    // The lit extra point box keeps its white and its "100".
    p.playTone(1000, 0.1);
    p.playTone(3000, 0.1);
    g.flow.score += 100;
    showStatusLine(g);
    drawBonusBox(g);
    resetBonusBox(g);
    return;
  }

  fillBoxInside(g, column, row, g.constants.fillColour);
  p.playTone(3000, 0.1);
  putImageOnBox(g, column, row, g.presentation.boxPointsImage);
  g.flow.score += 50;
  showStatusLine(g);
}

}  // namespace vorlix
