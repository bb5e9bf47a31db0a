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

  const int boxLeft = geo.boxWidth * column + geo.boardLeft;
  const int boxTop = geo.boxHeight * row + geo.boardTop;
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

  p.fillBox(boxLeft + 4, boxTop + 4, boxLeft + geo.boxWidth - 4, boxTop + geo.boxHeight - 4,
            g.constants.fillColour);
  p.playTone(3000, 0.1);
  p.putImageXor(centredOn(boxLeft, geo.boxWidth, 8), centredOn(boxTop, geo.boxHeight, 4),
                g.presentation.boxPointsImage);
  g.flow.score += 50;
  showStatusLine(g);
}

}  // namespace vorlix
