// The seeker: one step a tick along the lines, heading for the man at every crossing and never
// turning back on itself.

#include <cmath>
#include <cstdlib>

#include "flow/game.h"

namespace vorlix {

namespace {

// The direction to take from a crossing, towards the man.
i16 chooseDirection(const Game& g) {
  const ActorState& a = g.actors;
  const BoardGeometry& geo = g.board.geometry;

  // How far apart the two are, in boxes; positive when the seeker lies right of or below him.
  int columnDistance = boxColumnOf(geo, a.seekerX) - boxColumnOf(geo, a.playerX);
  int rowDistance = boxRowOf(geo, a.seekerY) - boxRowOf(geo, a.playerY);
  if (columnDistance == 0 && rowDistance == 0) {
    // In the same box: in pixels, the vertical scaled to the box's proportions.
    columnDistance = wrap16(a.seekerX - a.playerX);
    const float scaled = static_cast<float>(a.seekerY - a.playerY) *
                         static_cast<float>(geo.boxWidth) / static_cast<float>(geo.boxHeight);
    rowDistance = wrap16(static_cast<int>(std::lround(scaled)));
  }

  bool horizontal = std::abs(rowDistance) <= std::abs(columnDistance);  // a tie goes across
  bool retried = false;
  for (;;) {
    i16 direction = kNoDirection;
    if (horizontal) {
      direction = columnDistance > 0 ? kLeft : kRight;
    } else {
      direction = rowDistance > 0 ? kUp : kDown;
    }
    if (!areOpposite(direction, a.seekerDirection)) {
      return direction;
    }
    // Never back the way it came: try the other axis once.
    if (retried) {
      return a.seekerDirection;
    }
    retried = true;
    horizontal = !horizontal;
  }
}

}  // namespace

void moveSeeker(Game& g) {
  ActorState& a = g.actors;
  const BoardGeometry& geo = g.board.geometry;
  const i16 step = g.board.seekerStep;

  i16 direction = a.seekerDirection;
  const i16 where = positionClass(geo, a.seekerX, a.seekerY);
  if (where != kOnVerticalLine && where != kOnHorizontalLine) {
    direction = chooseDirection(g);  // a crossing: decide afresh
  }

  const Point target = stepFrom(a.seekerX, a.seekerY, direction, step);
  // Off the board or onto background (a gap, an undrawn line): it waits where it is.
  if (!onBoard(geo, target.x, target.y)) {
    return;
  }
  if (g.platform.readPixel(target.x, target.y) == kBackgroundColour) {
    return;
  }

  a.seekerX = target.x;
  a.seekerY = target.y;
  a.seekerDirection = direction;
}

}  // namespace vorlix
