// The extra point box: thirty seconds after each reset one box chosen at random lights up
// white with "100" for a few seconds, clicking every tick; completed while lit it scores 100.

#include <algorithm>
#include <cmath>

#include "flow/game.h"

namespace vorlix {

namespace {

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
  countDownSeconds(g, a.bonusWaitLeft, a.bonusWaitMark);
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
  countDownSeconds(g, a.bonusLitLeft, a.bonusLitMark);
  if (a.bonusLitLeft > 0) {
    return;
  }
  // Dark again; its lines stay as they were.
  fillBoxInside(g, a.bonusColumn, a.bonusRow, kBackgroundColour);
  resetBonusBox(g);
}

void drawBonusBox(Game& g) {
  const ActorState& a = g.actors;
  fillBoxInside(g, a.bonusColumn, a.bonusRow, g.constants.fillColour);
  putImageOnBox(g, a.bonusColumn, a.bonusRow, g.presentation.bonusPointsImage);
}

}  // namespace vorlix
