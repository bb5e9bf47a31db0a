// The bottom row of the board screen: score, spare men and level, and the extra man that
// every 5000 points bring.

#include <cmath>

#include "flow/game.h"

namespace vorlix {

void showStatusLine(Game& g) {
  Platform& p = g.platform;
  FlowState& f = g.flow;
  p.locate(25, 2);
  p.printUsing("Score[######]", {static_cast<double>(f.score)}, false);
  p.locate(25, 19);
  p.printUsing("Lives[#]", {static_cast<double>(f.livesLeft)}, false);
  p.locate(25, 31);
  p.printUsing("Level[##]", {static_cast<double>(f.level)}, false);

  const float perLife = g.board.pointsPerLife;
  if (f.lastLifeMark + perLife > f.score) {
    return;
  }
  // One man per call; the row shows him from the next call on.
  f.lastLifeMark = std::floor(f.score / perLife) * perLife;
  f.livesLeft = wrap16(f.livesLeft + 1);
  p.playMusic("C16D16E16F16E16D16C16");
}

}  // namespace vorlix
