#include <gtest/gtest.h>

#include "flow/game.h"

namespace vorlix {
namespace {

// Level 1: lines at x = 4, 108, 212, 316 and y = 10, 70, 130, 190.
constexpr BoardGeometry kLevel1{104, 60, 3, 3, 4, 10, 316, 190};
// Level 9: odd box sides, 35 x 25, from (20, 12).
constexpr BoardGeometry kLevel9{35, 25, 8, 7, 20, 12, 300, 187};

struct GridCase {
  const BoardGeometry* geo;
  i16 x, y;
  int positionClass, column, row, columnRight, rowBelow;
};

constexpr GridCase kGridCases[] = {
    {&kLevel1, 108, 40, 1, 0, 0, 1, 0},    // inner vertical line
    {&kLevel1, 60, 70, 2, 0, 0, 0, 1},     // inner horizontal line
    {&kLevel1, 316, 150, 1, 2, 2, 3, 2},   // right edge: column 3 is off the board
    {&kLevel1, 60, 10, 2, 0, -1, 0, 0},    // top edge: row -1 is off the board
    {&kLevel1, 4, 10, 3, -1, -1, -1, -1},  // the board's top-left corner
    {&kLevel1, 212, 130, 3, 1, 1, 1, 1},   // an inner crossing
    {&kLevel1, 60, 40, 0, 0, 0, 0, 0},     // inside box (0, 0)
    {&kLevel1, 4, 40, 1, -1, 0, 0, 0},     // left edge
    {&kLevel1, 60, 190, 2, 0, 2, 0, 3},    // bottom edge
    {&kLevel1, 109, 71, 0, 1, 1, 1, 1},    // one pixel right of and below lines 1
    {&kLevel1, 107, 69, 0, 0, 0, 0, 0},    // one pixel left of and above them
    {&kLevel1, 0, 0, 0, -1, -1, -1, -1},   // left of and above the board
    {&kLevel9, 55, 20, 1, 0, 0, 1, 0},     // vertical line 1 of the odd-sized board
    {&kLevel9, 30, 37, 2, 0, 0, 0, 1},     // horizontal line 1
    {&kLevel9, 56, 38, 0, 1, 1, 1, 1},
    {&kLevel9, 300, 187, 3, 7, 6, 7, 6},  // bottom-right corner
};

TEST(GridCoordinates, ClassifyPointsAndNameTheBoxesBesideThem) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ") on boxes "
                                      << c.geo->boxWidth << " x " << c.geo->boxHeight);
    EXPECT_EQ(positionClass(*c.geo, c.x, c.y), c.positionClass);
    EXPECT_EQ(boxColumnOf(*c.geo, c.x), c.column);
    EXPECT_EQ(boxRowOf(*c.geo, c.y), c.row);
    EXPECT_EQ(boxColumnRightOf(*c.geo, c.x, c.y), c.columnRight);
    EXPECT_EQ(boxRowBelowOf(*c.geo, c.x, c.y), c.rowBelow);
  }
}

}  // namespace
}  // namespace vorlix
