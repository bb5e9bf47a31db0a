// The extra point box: thirty seconds after each reset one box chosen at random lights up
// white with "100" for a few seconds, clicking every tick; completed while lit it scores 100.

#include <algorithm>
#include <cmath>

#include "flow/game.h"

namespace vorlix {

namespace {

struct Corner {
  int x0;
  int y0;
};

Corner litBoxCorner(const Game& g) {
  const BoardGeometry& geo = g.board.geometry;
  return {geo.boxWidth * g.actors.bonusColumn + geo.boardLeft,
          geo.boxHeight * g.actors.bonusRow + geo.boardTop};
}

// The inside of the lit box, clear of its lines by 3 pixels.
void fillInside(Game& g, int colour) {
  const BoardGeometry& geo = g.board.geometry;
  const Corner c = litBoxCorner(g);
  g.platform.fillBox(c.x0 + 4, c.y0 + 4, c.x0 + geo.boxWidth - 4, c.y0 + geo.boxHeight - 4, colour);
}

// A random index from 0 to count - 1.
i16 randomIndex(Game& g, i16 count) {
  const float pick = std::floor(g.platform.randomNumber() * static_cast<float>(count));
  return wrap16(std::clamp(static_cast<int>(pick), 0, count - 1));
}

}  // namespace

void resetBonusBox(Game& g) {
  ActorState& a = g.actors;
  a.bonusLitLeft = 0;
  a.bonusRow = -1;
  a.bonusColumn = -1;
  a.bonusWaitLeft = g.constants.bonusInterval;
  a.bonusWaitMark = secondsNow(g);
}

void countDownToBonus(Game& g) {
  ActorState& a = g.actors;
  if (a.bonusWaitLeft == 0) {
    return;  // a box is lit
  }
  const i16 now = secondsNow(g);
  a.bonusWaitLeft = wrap16(a.bonusWaitLeft - elapsedSeconds(now, a.bonusWaitMark));
  a.bonusWaitMark = now;
  if (a.bonusWaitLeft > 0) {
    return;
  }

  // One try: the column first, then the row.
  const BoardGeometry& geo = g.board.geometry;
  a.bonusColumn = randomIndex(g, geo.boxesAcross);
  a.bonusRow = randomIndex(g, geo.boxesDown);
  if (g.board.ledger.at(a.bonusColumn, a.bonusRow) <= 0) {
    resetBonusBox(g);  // complete or blocked: nothing lights, wait the whole interval again
    return;
  }
  a.bonusWaitLeft = 0;
  a.bonusLitLeft = g.board.bonusLitTime;
  a.bonusLitMark = secondsNow(g);
  drawBonusBox(g);
}

void countDownBonusLit(Game& g) {
  ActorState& a = g.actors;
  if (a.bonusLitLeft == 0) {
    return;
  }
  g.platform.playTone(500, 0.1);  // the click of a lit box
  const i16 now = secondsNow(g);
  a.bonusLitLeft = wrap16(a.bonusLitLeft - elapsedSeconds(now, a.bonusLitMark));
  a.bonusLitMark = now;
  if (a.bonusLitLeft > 0) {
    return;
  }
  fillInside(g, kBackgroundColour);  // dark again; its lines stay as they were
  resetBonusBox(g);
}

void drawBonusBox(Game& g) {
  const BoardGeometry& geo = g.board.geometry;
  const Corner c = litBoxCorner(g);
  fillInside(g, g.constants.fillColour);
  // Centred; a half pixel of an odd side goes right and down.
  const float y = static_cast<float>(c.y0) + static_cast<float>(geo.boxHeight) * 0.5F - 4.0F;
  const float x = static_cast<float>(c.x0) + static_cast<float>(geo.boxWidth) * 0.5F - 8.0F;
  g.platform.putImageXor(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                         g.presentation.bonusPointsImage);
}

}  // namespace vorlix
