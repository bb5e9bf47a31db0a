#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "board/board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

// A stretch drawn over the board before the man's image goes on: a gap (colour 0) or the man's
// red trail (colour 2).
struct Stretch {
  int x1, y1, x2, y2, colour;
};

struct SeekerCase {
  const char* name;
  int level;
  int seekerX, seekerY, seekerDirection;
  int playerX, playerY;
  std::vector<Stretch> drawn;
  int wantX, wantY, wantDirection;
};

// Level 1: lines at x = 4, 108, 212, 316 and y = 10, 70, 130, 190; the seeker steps 2 pixels.
const SeekerCase kCases[] = {
    // decisions at crossings
    {"tieAtStartGoesAcross", 1, 316, 190, 1, 4, 10, {}, 314, 190, 2},
    {"tieKeepsGoingLeft", 1, 212, 130, 2, 60, 190, {}, 210, 130, 2},
    {"sameBoxLeft", 1, 108, 70, 3, 60, 70, {}, 106, 70, 2},
    {"sameBoxScaledVerticalWins", 1, 108, 70, 2, 108, 40, {}, 108, 68, 1},
    {"levelOnRowTurnsDownNotBack", 1, 212, 70, 2, 300, 70, {}, 212, 72, 3},
    {"manRightInSameBoxRowTurnsDown", 1, 108, 130, 2, 200, 100, {}, 108, 132, 3},
    {"zeroBoxesAcrossLetsRowsWin", 1, 108, 190, 4, 60, 10, {}, 108, 188, 1},
    {"manOnTheCrossingGoesRight", 1, 108, 70, 1, 108, 70, {}, 110, 70, 4},
    // between crossings the direction holds, wherever the man is
    {"noTurnWithManBehind", 1, 150, 190, 2, 300, 10, {}, 148, 190, 2},
    {"noTurnWithManBeside", 1, 212, 100, 1, 100, 100, {}, 212, 98, 1},
    // refusals leave it waiting, direction unchanged
    {"waitsAtBottomEdgeCrossing", 1, 212, 190, 2, 260, 190, {}, 212, 190, 2},
    {"choiceOffTheRightEdgeWaits", 1, 316, 70, 3, 316, 40, {}, 316, 70, 3},
    {"openGapStops", 1, 150, 190, 2, 300, 10, {{148, 190, 148, 190, 0}}, 150, 190, 2},
    {"gapAheadOnVerticalStops", 1, 212, 100, 1, 4, 10, {{212, 96, 212, 98, 0}}, 212, 100, 1},
    // level 5: the lines round the blocked bottom-right corner are not drawn
    {"undrawnLineStops", 5, 232, 184, 3, 300, 100, {}, 232, 184, 3},
    // the pixel test sees the man's image: his red pixels over his red trail read 0 ...
    {"manImageBlanksTrail", 1, 54, 190, 4, 60, 190, {{40, 190, 60, 190, 2}}, 54, 190, 4},
    // ... his cyan pixel over a cyan line reads 0 ...
    {"manImageBlanksLine", 1, 108, 188, 3, 108, 190, {}, 108, 188, 3},
    // ... and his red pixel over a gap lets the seeker on
    {"manImageBridgesGap", 1, 54, 190, 4, 60, 190, {{56, 190, 56, 190, 0}}, 56, 190, 4},
};

void PrintTo(const SeekerCase& c, std::ostream* os) {
  *os << c.name;
}

class SeekerMoves : public ::testing::TestWithParam<SeekerCase> {};

TEST_P(SeekerMoves, OneStep) {
  const SeekerCase& c = GetParam();
  BoardGame b(c.level);
  Game& g = b.g;
  for (const Stretch& s : c.drawn) {
    b.platform.drawLine(s.x1, s.y1, s.x2, s.y2, s.colour);
  }
  g.actors.seekerX = static_cast<i16>(c.seekerX);
  g.actors.seekerY = static_cast<i16>(c.seekerY);
  g.actors.seekerDirection = static_cast<i16>(c.seekerDirection);
  g.actors.playerX = static_cast<i16>(c.playerX);
  g.actors.playerY = static_cast<i16>(c.playerY);
  drawMan(g);  // as in a tick: the man's image on, the seeker's off

  moveSeeker(g);

  EXPECT_EQ(g.actors.seekerX, c.wantX);
  EXPECT_EQ(g.actors.seekerY, c.wantY);
  EXPECT_EQ(g.actors.seekerDirection, c.wantDirection);
}

INSTANTIATE_TEST_SUITE_P(Seeker, SeekerMoves, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Once refused between crossings it keeps its direction, so it waits until the gap closes
// and then goes on the same way.
TEST(Seeker, WaitsAtAGapUntilItCloses) {
  BoardGame b(1);
  Game& g = b.g;
  g.actors.seekerX = 150;
  g.actors.seekerY = 190;
  g.actors.seekerDirection = 2;
  g.actors.playerX = 300;  // behind it
  g.actors.playerY = 10;
  b.platform.drawLine(144, 190, 148, 190, 0);
  for (int tick = 0; tick < 3; ++tick) {
    moveSeeker(g);
  }
  EXPECT_EQ(g.actors.seekerX, 150);
  b.platform.drawLine(144, 190, 148, 190, 2);  // closed: red again
  moveSeeker(g);
  EXPECT_EQ(g.actors.seekerX, 148);
  EXPECT_EQ(g.actors.seekerDirection, 2);
}

// From its start at level 1 it runs the bottom line to the left and never reverses on the way
// to a man standing at the top-left corner.
TEST(Seeker, NeverTurnsBackOnTheWayToTheMan) {
  BoardGame b(1);
  Game& g = b.g;
  drawMan(g);
  int previous = g.actors.seekerDirection;
  for (int tick = 0; tick < 400; ++tick) {
    if (std::abs(g.actors.seekerX - g.actors.playerX) <= 4 &&
        std::abs(g.actors.seekerY - g.actors.playerY) <= 4) {
      break;
    }
    moveSeeker(g);
    if (tick == 0) {
      EXPECT_EQ(g.actors.seekerX, 314);
      EXPECT_EQ(g.actors.seekerY, 190);
    }
    EXPECT_NE(std::abs(g.actors.seekerDirection - previous), 2) << "tick " << tick;
    previous = g.actors.seekerDirection;
  }
  EXPECT_LE(std::abs(g.actors.seekerX - g.actors.playerX), 4);
  EXPECT_LE(std::abs(g.actors.seekerY - g.actors.playerY), 4);
}

}  // namespace
}  // namespace vorlix
