/*
 * Drives `bookEdge`, which takes one player step off a box's ledger entry and closes the box when
 * the entry reaches 0. A test starts from a BoardGame on a fresh board with score 0 and
 * `livesLeft` 2, adjusts ledger, score or lit box where the case needs it, books, and then reads
 * the effects back from the game state, the tone log and the screen pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

TEST(BookEdge, IgnoresBoxesOffTheBoardCompleteOrBlocked) {
  struct Case {
    // `entryBefore` is written to the ledger just for a box inside the 3 x 3 range, here (1, 1).
    // The off-board rows have no entry to prepare, and the level 5 row relies on the -1 that board
    // set-up stores for a blocked corner.
    int level, column, row, entryBefore;
  };
  const Case cases[] = {
      {1, -1, 0, 0}, {1, 0, -1, 0}, {1, 3, 0, 0}, {1, 0, 3, 0},  // off the 3 x 3 board
      {1, 1, 1, 0},                                              // complete
      {5, 0, 6, -1},                                             // blocked corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "level " << c.level << " box " << c.column << "," << c.row);
    BoardGame b(c.level);
    if (c.column >= 0 && c.row >= 0 && c.column < 3 && c.row < 3) {
      b.g.board.ledger.at(c.column, c.row) = static_cast<i16>(c.entryBefore);
    }
    // The whole ledger is compared, since a bad column or row could change the entry of some other
    // box.
    const auto ledgerBefore = b.g.board.ledger.entries;
    const i16 boxesLeftBefore = b.g.board.boxesLeft;
    bookEdge(b.g, static_cast<i16>(c.column), static_cast<i16>(c.row));
    EXPECT_EQ(b.g.board.ledger.entries, ledgerBefore);
    EXPECT_EQ(b.g.board.boxesLeft, boxesLeftBefore);
    EXPECT_EQ(b.g.flow.score, 0.0F);
    EXPECT_TRUE(b.platform.toneLog().empty());
  }
}

// A fresh level 1 box holds 312 and each booking takes off the player step of 4, so the first
// leaves 308 and the 78th leaves 0 (78 x 4 = 312). Box count, score and fill must wait for that
// last one.
TEST(BookEdge, CountsOffOneStepUntilTheLastBooking) {
  BoardGame b(1);
  bookEdge(b.g, 1, 1);
  EXPECT_EQ(b.entry(1, 1), 308);
  EXPECT_EQ(b.g.board.boxesLeft, 9);
  EXPECT_EQ(b.pixel(160, 100), 0);  // not filled
  for (int booking = 2; booking <= 78; ++booking) {
    bookEdge(b.g, 1, 1);
  }
  EXPECT_EQ(b.entry(1, 1), 0);
  EXPECT_EQ(b.g.board.boxesLeft, 8);
  EXPECT_EQ(b.g.flow.score, 50.0F);
}

// The fill keeps 3 black pixels inside the lines; the 50 sits centred, half a pixel right and
// down on odd sides, and shows black on the white.
TEST(BookEdge, ACompletedBoxIsFilledSoundedMarkedAndScored) {
  struct Case {
    int level, column, row;
    // At level 1 box (1, 1) lies between lines x = 108 and 212, y = 70 and 130, so the fill runs
    // from 112 to 208 and 74 to 126. Its centre is (160, 100) and the image starts 8 left and 4
    // above, at (152, 96).
    int fillLeft, fillTop, fillRight, fillBottom, imageX, imageY;
  };
  const Case cases[] = {
      {1, 1, 1, 112, 74, 208, 126, 152, 96},
      {9, 0, 0, 24, 16, 51, 33, 30, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level);
    BoardGame b(c.level);
    b.g.flow.score = 1200;
    // One step left in the entry makes the next booking the closing one, whatever the level's step
    // is (4 at level 1, 5 at level 9).
    b.g.board.ledger.at(c.column, c.row) = b.g.board.playerStep;
    const i16 boxesLeftBefore = b.g.board.boxesLeft;
    bookEdge(b.g, static_cast<i16>(c.column), static_cast<i16>(c.row));

    EXPECT_EQ(b.entry(c.column, c.row), 0);
    EXPECT_EQ(b.g.board.boxesLeft, boxesLeftBefore - 1);
    EXPECT_EQ(b.g.flow.score, 1250.0F);
    EXPECT_EQ(b.toneFrequencies(), std::vector<int>{3000});
    EXPECT_EQ(b.platform.screen().textRows()[24].substr(1, 13), "Score[  1250]");

    // Two opposite corners fix all four bounds of the fill; the four pixels just outside must
    // still be black.
    EXPECT_EQ(b.pixel(c.fillLeft, c.fillBottom), 3);
    EXPECT_EQ(b.pixel(c.fillRight, c.fillTop), 3);
    EXPECT_EQ(b.pixel(c.fillLeft - 1, c.fillTop), 0);
    EXPECT_EQ(b.pixel(c.fillRight + 1, c.fillBottom), 0);
    EXPECT_EQ(b.pixel(c.fillLeft, c.fillTop - 1), 0);
    EXPECT_EQ(b.pixel(c.fillRight, c.fillBottom + 1), 0);
    // The 5's top bar starts at the image's corner; the pixel left of it is plain fill.
    EXPECT_EQ(b.pixel(c.imageX, c.imageY), 0);
    EXPECT_EQ(b.pixel(c.imageX + 5, c.imageY), 0);
    EXPECT_EQ(b.pixel(c.imageX - 1, c.imageY), 3);
    EXPECT_EQ(b.pixel(c.imageX + 6, c.imageY), 3);
    EXPECT_EQ(b.pixel(c.imageX, c.imageY + 7), 3);
  }
}

TEST(BookEdge, TheLitExtraPointBoxScoresAHundredAndKeepsItsHundred) {
  BoardGame b(1);
  b.g.actors.bonusColumn = 2;
  b.g.actors.bonusRow = 0;
  // 4 is one player step at level 1, so a single booking closes the lit box.
  b.g.board.ledger.at(2, 0) = 4;
  bookEdge(b.g, 2, 0);
  EXPECT_EQ(b.g.flow.score, 100.0F);
  EXPECT_EQ(b.g.board.boxesLeft, 8);
  EXPECT_EQ(b.toneFrequencies(), (std::vector<int>{1000, 3000}));
  EXPECT_EQ(b.g.actors.bonusColumn, -1);  // handed back: nothing lit, a new wait begins
  EXPECT_EQ(b.g.actors.bonusRow, -1);
  EXPECT_EQ(b.g.actors.bonusWaitLeft, b.g.constants.bonusInterval);

  // The box shows what lighting it draws, the white and the "100", and no 50 over them.
  BoardGame lit(1);
  lit.g.actors.bonusColumn = 2;
  lit.g.actors.bonusRow = 0;
  drawBonusBox(lit.g);
  // These bounds are the fill area of box (2, 0), 4 pixels inside its lines at x = 212 and 316, y
  // = 10 and 70.
  for (int y = 14; y <= 66; ++y) {
    for (int x = 216; x <= 312; ++x) {
      ASSERT_EQ(b.pixel(x, y), lit.pixel(x, y)) << x << "," << y;
    }
  }
}

// 4950 plus the 50 for the box lands exactly on 5000, so the threshold itself must count. The
// fixture's 2 men become 3, and the mark moves from 0 to 5000.
TEST(BookEdge, ACompletionThatReachesFiveThousandGivesAManAtOnce) {
  BoardGame b(1);
  b.g.flow.score = 4950;
  b.g.board.ledger.at(0, 0) = 4;
  bookEdge(b.g, 0, 0);
  EXPECT_EQ(b.g.flow.score, 5000.0F);
  EXPECT_EQ(b.g.flow.livesLeft, 3);
  EXPECT_EQ(b.g.flow.lastLifeMark, 5000.0F);
}

}  // namespace
}  // namespace vorlix
