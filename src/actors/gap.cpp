// The gap: SPACE or RETURN cuts the man's last step out of the line for the level's gap time.
// Neither figure crosses it, the word ON shows meanwhile, and every gap costs 5 points.

#include "flow/game.h"

namespace vorlix {

void toggleGapSign(Game& g) {
  g.platform.putImageXor(0, 0, g.presentation.gapSignImage);
}

void updateGap(Game& g) {
  ActorState& a = g.actors;
  Platform& p = g.platform;

  if (a.gapSecondsLeft != 0) {
    countDownSeconds(g, a.gapSecondsLeft, a.gapClockMark);
    if (a.gapSecondsLeft > 0) {
      return;  // still open; a gap key now is wasted
    }
    // Time is up: the stretch is red again and ON goes away. A gap key in this very tick
    // cuts the next gap at once.
    p.drawLine(a.gapFromX, a.gapFromY, a.gapToX, a.gapToY, g.constants.paintColour);
    a.gapSecondsLeft = 0;
    toggleGapSign(g);
  }

  if (a.gapRequested == 0 || g.board.gapTime == 0) {
    return;
  }
  if (a.playerDirection == kNoDirection) {
    return;  // no step of this life to cut yet
  }

  a.gapSecondsLeft = g.board.gapTime;
  a.gapClockMark = secondsNow(g);
  a.gapFromX = a.lastStepFromX;
  a.gapFromY = a.lastStepFromY;
  a.gapToX = a.playerX;
  a.gapToY = a.playerY;
  // Both ends go black, the pixel under the man too.
  p.drawLine(a.lastStepFromX, a.lastStepFromY, a.playerX, a.playerY, kBackgroundColour);
  toggleGapSign(g);
  g.flow.score -= 5;
  showStatusLine(g);
}

}  // namespace vorlix
