#include "flow/game.h"

namespace vorlix {

void updateGap(Game&) {}          // not yet built
void toggleGapSign(Game&) {}      // not yet built
void moveSeeker(Game&) {}         // not yet built
void resetBonusBox(Game&) {}      // not yet built
void countDownToBonus(Game&) {}   // not yet built
void countDownBonusLit(Game&) {}  // not yet built
void drawBonusBox(Game&) {}       // not yet built

}  // namespace vorlix
