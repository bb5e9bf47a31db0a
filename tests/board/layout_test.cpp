/*
 * Checks what board set-up leaves behind at a level: the ledger with its blocked corners and start
 * entries, the count of boxes to close, the starting points of man and seeker, and the lines and
 * banner on the screen. Some tests take one BoardGame through several levels with `startLevel`, so
 * they also show that a new board replaces the state of the previous one within its own edges.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

// Counts entries of -1, the mark of a blocked box. The loops stop at the current geometry because
// the ledger can hold entries of an earlier, larger board beyond it.
int blockedBoxes(const BoardGame& b) {
  int blocked = 0;
  for (int r = 0; r < b.geo().boxesDown; ++r) {
    for (int c = 0; c < b.geo().boxesAcross; ++c) {
      blocked += b.entry(c, r) == -1 ? 1 : 0;
    }
  }
  return blocked;
}

// `boxesLeft` is across times down less `blocked`: 8 x 7 - 12 = 44 at level 5. `startEntry` is the
// box's perimeter less four player steps: 2 x (104 + 60) - 4 x 4 = 312 at level 1, and 2 x (35 +
// 25) - 4 x 5 = 100 at level 9. Man and seeker start at the board's top-left and bottom-right
// corners, moved two boxes inward when that corner is blocked: 16 + 2 x 36 = 88 for the man at
// level 6.
struct LayoutCase {
  int level, across, down, blocked, boxesLeft, startEntry, manX, manY, seekerX, seekerY;
};

// Levels past 20 repeat the layouts of 17 to 20.
constexpr LayoutCase kLayouts[] = {
    {1, 3, 3, 0, 9, 312, 4, 10, 316, 190},     {2, 4, 4, 0, 16, 224, 8, 12, 312, 188},
    {3, 5, 5, 0, 25, 176, 10, 10, 310, 190},   {4, 6, 7, 0, 42, 128, 16, 16, 304, 184},
    {5, 8, 7, 12, 44, 104, 16, 16, 232, 184},  {6, 8, 7, 16, 40, 104, 88, 16, 232, 184},
    {7, 8, 7, 12, 44, 104, 88, 16, 304, 184},  {8, 8, 7, 0, 56, 104, 16, 16, 304, 184},
    {9, 8, 7, 12, 44, 100, 20, 12, 230, 187},  {10, 8, 7, 16, 40, 100, 90, 12, 230, 187},
    {11, 8, 7, 12, 44, 100, 90, 12, 300, 187}, {12, 8, 8, 0, 64, 84, 20, 16, 300, 184},
    {13, 8, 8, 16, 48, 84, 20, 16, 230, 184},  {14, 8, 8, 16, 48, 84, 90, 16, 230, 184},
    {15, 8, 10, 20, 60, 72, 88, 10, 304, 190}, {16, 8, 10, 0, 80, 72, 16, 10, 304, 190},
    {17, 8, 10, 20, 60, 72, 16, 10, 232, 190}, {18, 8, 10, 24, 56, 72, 88, 10, 232, 190},
    {19, 8, 10, 20, 60, 72, 88, 10, 304, 190}, {20, 8, 10, 0, 80, 72, 16, 10, 304, 190},
    {21, 8, 10, 20, 60, 72, 16, 10, 232, 190}, {24, 8, 10, 0, 80, 72, 16, 10, 304, 190},
};

TEST(BoardLayout, MatchesTheWorkedLayoutsOfEveryLevel) {
  BoardGame b;
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    b.startLevel(c.level);
    // These two are assertions because the loops below index the ledger with the expected sizes.
    ASSERT_EQ(b.geo().boxesAcross, c.across);
    ASSERT_EQ(b.geo().boxesDown, c.down);
    EXPECT_EQ(blockedBoxes(b), c.blocked);
    EXPECT_EQ(b.g.board.boxesLeft, c.boxesLeft);
    int open = 0;
    for (int r = 0; r < c.down; ++r) {
      for (int col = 0; col < c.across; ++col) {
        if (b.entry(col, r) != -1) {
          EXPECT_EQ(b.entry(col, r), c.startEntry) << "box " << col << "," << r;
          ++open;
        }
      }
    }
    EXPECT_EQ(open, c.boxesLeft);
    EXPECT_EQ(b.g.actors.playerX, c.manX);
    EXPECT_EQ(b.g.actors.playerY, c.manY);
    EXPECT_EQ(b.g.actors.seekerX, c.seekerX);
    EXPECT_EQ(b.g.actors.seekerY, c.seekerY);
  }
}

// X blocked, o open; top row first.
std::string layoutPicture(const BoardGame& b) {
  std::string out;
  for (int r = 0; r < b.geo().boxesDown; ++r) {
    for (int c = 0; c < b.geo().boxesAcross; ++c) {
      out += b.entry(c, r) == -1 ? 'X' : 'o';
    }
    out += '\n';
  }
  return out;
}

// A block is two boxes wide and sits at both sides. On the 7-row board it takes the bottom three
// rows at level 5, two at top and bottom at level 6, and the top three at level 7. Level 18 has
// the level 6 pattern on ten rows, with three rows at each end.
TEST(BoardLayout, CornerBlocksRunInACycleOfThreePatterns) {
  struct Case {
    int level;
    const char* picture;
  };
  const Case cases[] = {
      {5, "oooooooo\noooooooo\noooooooo\noooooooo\nXXooooXX\nXXooooXX\nXXooooXX\n"},
      {6, "XXooooXX\nXXooooXX\noooooooo\noooooooo\noooooooo\nXXooooXX\nXXooooXX\n"},
      {7, "XXooooXX\nXXooooXX\nXXooooXX\noooooooo\noooooooo\noooooooo\noooooooo\n"},
      {18,
       "XXooooXX\nXXooooXX\nXXooooXX\noooooooo\noooooooo\noooooooo\noooooooo\n"
       "XXooooXX\nXXooooXX\nXXooooXX\n"},
  };
  BoardGame b;
  for (const Case& c : cases) {
    b.startLevel(c.level);
    EXPECT_EQ(layoutPicture(b), c.picture) << "level " << c.level;
  }
}

// Set-up writes just the boxes of the new board, so code that walks the ledger must take its
// limits from the geometry. Column 3 is the first one off the 3 x 3 board and still holds 72, the
// start entry of level 18.
TEST(BoardLayout, ASmallBoardLeavesTheLedgerOfALargerOneBeyondItsEdges) {
  BoardGame b(18);
  b.startLevel(1);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(b.entry(c, r), 312);
    }
  }
  EXPECT_EQ(b.entry(0, 9), -1);  // a corner block of the 8 x 10 board
  EXPECT_EQ(b.entry(3, 0), 72);
  EXPECT_EQ(b.g.board.boxesLeft, 9);
}

TEST(BoardLayout, BlockedBoxesAreNotDrawnSoTheirOuterSidesStayBlack) {
  BoardGame b(5);  // bottom corners: boxes 36 x 24 from (16, 16); (0..1, 4..6) blocked
  struct Case {
    int x, y, colour;
    const char* what;
  };
  // The bottom-left block spans x = 16 to 88 and y = 112 to 184. A line is drawn if an open box
  // lies on either side of it, so the block's top and right sides show while its outer and inner
  // lines stay black.
  const Case cases[] = {
      {16, 16, 1, "the board's top-left corner"},
      {16, 100, 1, "left edge beside an open box"},
      {16, 150, 0, "left edge beside the block"},
      {30, 112, 1, "top of the block, shared with an open box"},
      {30, 160, 0, "between two blocked boxes"},
      {88, 150, 1, "right side of the block, shared with an open box"},
      {30, 184, 0, "bottom edge under the block"},
      {100, 184, 1, "bottom edge under an open box"},
      {30, 30, 0, "inside an open box"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.pixel(c.x, c.y), c.colour) << c.what;
  }
}

// The banner reaches from x = 84 to 235 and down to row 8. Level 1 has its top line at y = 10,
// which leaves row 9 as the gap between them.
TEST(BoardLayout, TheBannerStandsAboveTheBoard) {
  BoardGame b(1);
  EXPECT_EQ(b.pixel(83, 0), 0);
  EXPECT_EQ(b.pixel(84, 0), 2);   // left wing
  EXPECT_EQ(b.pixel(132, 0), 1);  // the panel
  EXPECT_EQ(b.pixel(235, 8), 2);  // right wing
  EXPECT_EQ(b.pixel(236, 8), 0);
  EXPECT_EQ(b.pixel(132, 9), 0);   // the row under it is clear
  EXPECT_EQ(b.pixel(132, 10), 1);  // the board's top line
}

}  // namespace
}  // namespace vorlix
