/*
 * Checks the numbers that depend on the level, first the table of six bands as loaded at start-up,
 * then the parameters and board geometry derived from it. The second test skips drawing: it sets
 * `flow.level`, calls `setLevelParameters` and then `computeBoardGeometry`, and reads the results
 * from `g.board`.
 */
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

TEST(LevelTable, LoadsSixBandsOfStepsAndGranularity) {
  BoardGame b;
  // Columns are player step, seeker step and granularity. Both steps divide the granularity, 12
  // being a multiple of 4 and 3 in band 2, and the box sides in the table below are multiples of
  // it, so both movers can land exactly on crossings.
  const int expected[6][3] = {{4, 2, 4}, {4, 3, 12}, {4, 4, 4}, {5, 5, 5}, {7, 7, 7}, {9, 9, 9}};
  for (int i = 0; i < 6; ++i) {
    const LevelBand& band = b.g.board.levelTable.bands[static_cast<std::size_t>(i)];
    EXPECT_EQ(band.playerStep, expected[i][0]) << "band " << i + 1;
    EXPECT_EQ(band.seekerStep, expected[i][1]) << "band " << i + 1;
    EXPECT_EQ(band.granularity, expected[i][2]) << "band " << i + 1;
  }
}

// The band is level / 3 + 1, held at 6 from level 15 on. `gapTime` is 10 - level and goes below
// zero, while `bonusLitTime` is 11 - level but not under 8. Right is left plus across times width:
// 4 + 3 x 104 = 316 at level 1.
struct LevelCase {
  int level, band, playerStep, seekerStep, gapTime, bonusLitTime;
  int boxWidth, boxHeight, boxesAcross, boxesDown, left, top, right, bottom;
};

// Levels 1 to 16, and two far beyond, where everything but the gap time stays as at level 15.
constexpr LevelCase kLevels[] = {
    {1, 1, 4, 2, 9, 10, 104, 60, 3, 3, 4, 10, 316, 190},
    {2, 1, 4, 2, 8, 9, 76, 44, 4, 4, 8, 12, 312, 188},
    {3, 2, 4, 3, 7, 8, 60, 36, 5, 5, 10, 10, 310, 190},
    {4, 2, 4, 3, 6, 8, 48, 24, 6, 7, 16, 16, 304, 184},
    {5, 2, 4, 3, 5, 8, 36, 24, 8, 7, 16, 16, 304, 184},
    {6, 3, 4, 4, 4, 8, 36, 24, 8, 7, 16, 16, 304, 184},
    {7, 3, 4, 4, 3, 8, 36, 24, 8, 7, 16, 16, 304, 184},
    {8, 3, 4, 4, 2, 8, 36, 24, 8, 7, 16, 16, 304, 184},
    {9, 4, 5, 5, 1, 8, 35, 25, 8, 7, 20, 12, 300, 187},
    {10, 4, 5, 5, 0, 8, 35, 25, 8, 7, 20, 12, 300, 187},
    {11, 4, 5, 5, -1, 8, 35, 25, 8, 7, 20, 12, 300, 187},
    {12, 5, 7, 7, -2, 8, 35, 21, 8, 8, 20, 16, 300, 184},
    {13, 5, 7, 7, -3, 8, 35, 21, 8, 8, 20, 16, 300, 184},
    {14, 5, 7, 7, -4, 8, 35, 21, 8, 8, 20, 16, 300, 184},
    {15, 6, 9, 9, -5, 8, 36, 18, 8, 10, 16, 10, 304, 190},
    {16, 6, 9, 9, -6, 8, 36, 18, 8, 10, 16, 10, 304, 190},
    {100, 6, 9, 9, -90, 8, 36, 18, 8, 10, 16, 10, 304, 190},
    {32767, 6, 9, 9, -32757, 8, 36, 18, 8, 10, 16, 10, 304, 190},
};

TEST(LevelParameters, MatchTheWorkedTableAtEveryLevel) {
  BoardGame b;
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    b.g.flow.level = static_cast<i16>(c.level);
    setLevelParameters(b.g);
    computeBoardGeometry(b.g);
    // A reference, so it shows the values just computed for this level.
    const PlayfieldState& s = b.g.board;
    EXPECT_EQ(s.levelBand, c.band);
    EXPECT_EQ(s.playerStep, c.playerStep);
    EXPECT_EQ(s.seekerStep, c.seekerStep);
    EXPECT_EQ(s.gapTime, c.gapTime);
    EXPECT_EQ(s.bonusLitTime, c.bonusLitTime);
    EXPECT_EQ(s.pointsPerLife, 5000.0F);
    const BoardGeometry& geo = s.geometry;
    EXPECT_EQ(geo.boxWidth, c.boxWidth);
    EXPECT_EQ(geo.boxHeight, c.boxHeight);
    EXPECT_EQ(geo.boxesAcross, c.boxesAcross);
    EXPECT_EQ(geo.boxesDown, c.boxesDown);
    EXPECT_EQ(geo.boardLeft, c.left);
    EXPECT_EQ(geo.boardTop, c.top);
    EXPECT_EQ(geo.boardRight, c.right);
    EXPECT_EQ(geo.boardBottom, c.bottom);
  }
}

}  // namespace
}  // namespace vorlix
