// The man: one step a tick along the lines, painting red what he travels and booking fresh
// line against the boxes beside it.

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "flow/game.h"

namespace vorlix {

namespace {

// Rounds to the nearest integer, halves away from zero.
int roundHalfAway(float value) {
  return static_cast<int>(std::lround(value));
}

// The direction a key steers, or none: the pairs of kDirectionKeys steer kUp to kRight in turn.
i16 directionOfKey(const std::string& key) {
  if (key.empty()) {
    return kNoDirection;
  }
  const std::size_t at = kDirectionKeys.find(key.back());
  if (at == std::string_view::npos) {
    return kNoDirection;
  }
  return wrap16(roundHalfAway(static_cast<float>(at + 1) * 0.5F));
}

// This tick's key: the key that started the life, else one from the keyboard, else the
// remembered one.
std::string takeKey(Game& g) {
  if (!g.flow.typeAheadKey.empty()) {
    std::string key = std::move(g.flow.typeAheadKey);
    g.flow.typeAheadKey.clear();
    return key;
  }
  std::string key = g.platform.readKeyNoWait();
  if (key.empty()) {
    key = g.actors.lastKey;
  }
  return key;
}

}  // namespace

void movePlayer(Game& g) {
  ActorState& a = g.actors;
  const Constants& k = g.constants;
  const BoardGeometry& geo = g.board.geometry;
  const i16 step = g.board.playerStep;
  Platform& p = g.platform;

  a.gapRequested = 0;
  bool retried = false;

  std::string key = takeKey(g);
  if (key == k.gapKeySpace || key == k.gapKeyReturn) {
    a.gapRequested = 1;  // the man stands still this tick
    updateGap(g);
    return;
  }
  a.lastKey = key.empty() ? std::string() : std::string(1, key.back());

  i16 direction = directionOfKey(a.lastKey);
  for (;;) {
    if (direction == kNoDirection) {
      // No usable key: carry on the way he was going, if he has gone anywhere yet.
      if (a.playerDirection < kUp || a.playerDirection > kRight) {
        return;
      }
      direction = a.playerDirection;
    }
    const Point target = stepFrom(a.playerX, a.playerY, direction, step);
    if (!onBoard(geo, target.x, target.y)) {
      a.lastKey.clear();  // a key that points off the board is forgotten
      break;
    }
    const int colour = p.readPixel(target.x, target.y);
    if (colour == kBackgroundColour || colour == k.fillColour) {
      if (retried) {
        break;
      }
      retried = true;
      direction = kNoDirection;  // try the current direction instead
      continue;
    }

    p.drawLine(a.playerX, a.playerY, target.x, target.y, k.paintColour);
    a.lastStepFromX = a.playerX;
    a.lastStepFromY = a.playerY;
    a.playerX = target.x;
    a.playerY = target.y;
    a.playerDirection = direction;

    if (colour != k.lineColour) {
      // Over painted line nothing is booked; the man idles a moment instead.
      emptyCount(roundHalfAway(75.0F / static_cast<float>(step)));
      break;
    }
    const i16 where = positionClass(geo, a.playerX, a.playerY);
    if (where == kOnVerticalLine || where == kOnHorizontalLine) {
      // Between crossings: the box left of or above the line first, then the other.
      bookEdge(g, boxColumnOf(geo, a.playerX), boxRowOf(geo, a.playerY));
      bookEdge(g, boxColumnRightOf(geo, a.playerX, a.playerY),
               boxRowBelowOf(geo, a.playerX, a.playerY));
    }
    // A crossing books nothing; nor does a cyan pixel inside a box, which only an image
    // drawn there can leave.
    break;
  }
  updateGap(g);
}

}  // namespace vorlix
