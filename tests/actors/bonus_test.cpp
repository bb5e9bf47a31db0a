/*
 * Tests the bonus box, a randomly picked box that turns white with a "100" for a limited time and
 * is worth 100 points if completed meanwhile. The tests set the host clock by hand and then call
 * countDownToBonus before countDownBonusLit, so a box lit by the first call is already counted by
 * the second. Results are read from the actors' counters, the screen pixels and the tone log.
 * Tests that need a known box call light(), which skips both the wait and the random pick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "board/board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

constexpr std::int64_t kSecond = 1'000'000;

// The pixel at (x, y) of a four-colour image (2 bits a pixel, rows packed byte after byte).
int imagePixel(const SpriteImage& image, int x, int y) {
  // The first element is the width in bits: 12 pixels are 24 bits, so a row takes 3 bytes and
  // every second row starts in the high half of an element.
  const int rowBytes = (image.elements[0] + 7) / 8;
  const int byteIndex = y * rowBytes + x / 4;
  // Elements 0 and 1 are width and height. Without the unsigned cast, a negative element would
  // bring its sign bits into the high byte.
  const auto element = static_cast<std::uint16_t>(
      image.elements[static_cast<std::size_t>(2) + static_cast<std::size_t>(byteIndex / 2)]);
  const int byte = byteIndex % 2 == 0 ? element & 0xFF : element >> 8;
  // The leftmost pixel sits in the top two bits, so x = 5, the second pixel of its byte, is
  // shifted down by 4.
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

struct BonusGame : BoardGame {
  explicit BonusGame(int level = 1) : BoardGame(level) { resetBonusBox(g); }
  // Lights box (column, row) as a successful attempt leaves it.
  void light(int column, int row) {
    g.actors.bonusColumn = static_cast<i16>(column);
    g.actors.bonusRow = static_cast<i16>(row);
    g.actors.bonusWaitLeft = 0;
    g.actors.bonusLitLeft = g.board.bonusLitTime;
    // The lit time counts from this mark, so it must be the present clock reading.
    g.actors.bonusLitMark = secondsNow(g);
    drawBonusBox(g);
  }
  int clicks() const {
    int n = 0;
    for (const Tone& t : platform.toneLog()) {
      // A click is told from the other sounds by its 500 Hz; completing a box logs 1000 and 3000
      // Hz.
      n += t.frequency == 500 ? 1 : 0;
    }
    return n;
  }
  // True when the inside of box (column, row) is all `colour`, the "100" aside.
  bool insideIs(int column, int row, int colour, bool withImage) const {
    const BoardGeometry& b = geo();
    const int x0 = b.boxWidth * column + b.boardLeft;
    const int y0 = b.boxHeight * row + b.boardTop;
    const SpriteImage& image = g.presentation.bonusPointsImage;
    // At level 1, box (1, 2) starts at (108, 130) and measures 104 x 60, which puts the image at
    // (152, 156).
    const int ix = static_cast<int>(std::lround(x0 + b.boxWidth * 0.5 - 8));
    const int iy = static_cast<int>(std::lround(y0 + b.boxHeight * 0.5 - 4));
    // The check stays 4 pixels clear of the box's lines, which keep their own colour whether the
    // box is lit or dark.
    for (int y = y0 + 4; y <= y0 + b.boxHeight - 4; ++y) {
      for (int x = x0 + 4; x <= x0 + b.boxWidth - 4; ++x) {
        int want = colour;
        if (withImage && x >= ix && x < ix + 12 && y >= iy && y < iy + 8) {
          // The image is combined with the fill by exclusive or, so an image pixel of 3 on white 3
          // is expected as 0.
          want ^= imagePixel(image, x - ix, y - iy);
        }
        if (pixel(x, y) != want) {
          return false;
        }
      }
    }
    return true;
  }
};

struct DrawCase {
  int level, column, row;
  int left, top, right, bottom;  // the fill
  int imageX, imageY;
};

TEST(BonusBox, DrawsTheLitBoxAtItsPlace) {
  const DrawCase cases[] = {
      {1, 1, 2, 112, 134, 208, 186, 152, 156},
      {9, 0, 0, 24, 16, 51, 33, 30, 21},  // odd sides: the half pixels go right and down
  };
  for (const DrawCase& c : cases) {
    BonusGame b(c.level);
    b.light(c.column, c.row);
    SCOPED_TRACE(c.level);
    EXPECT_EQ(b.pixel(c.left, c.top), 3);
    EXPECT_EQ(b.pixel(c.right, c.bottom), 3);
    EXPECT_EQ(b.pixel(c.left - 1, c.top), 0);
    EXPECT_EQ(b.pixel(c.right, c.bottom + 1), 0);
    const SpriteImage& image = b.g.presentation.bonusPointsImage;
    int inked = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        inked += imagePixel(image, x, y) != 0 ? 1 : 0;
        EXPECT_EQ(b.pixel(c.imageX + x, c.imageY + y), 3 ^ imagePixel(image, x, y));
      }
    }
    // A blank image would pass the comparison above on plain fill alone.
    EXPECT_GT(inked, 0);
  }
}

TEST(BonusBox, LightsAfterThirtySecondsWithTheFirstClickAtOnce) {
  BonusGame b;
  Game& g = b.g;
  // The same numbers the game will draw: the seed of start-up, column first, then row.
  HeadlessHost otherHost;
  // A second platform draws the numbers, so the game's own random sequence is not advanced.
  Platform other(otherHost);
  other.randomize(0);
  // The cast cuts off the fraction: 0.5 gives 1.5 and so column 1.
  const int column = static_cast<int>(other.randomNumber() * 3.0F);
  const int row = static_cast<int>(other.randomNumber() * 3.0F);

  b.host.advanceTo(29 * kSecond);
  countDownToBonus(g);
  countDownBonusLit(g);
  EXPECT_EQ(g.actors.bonusWaitLeft, 1);
  EXPECT_EQ(g.actors.bonusRow, -1);
  EXPECT_EQ(b.clicks(), 0);

  b.host.advanceTo(30 * kSecond);
  countDownToBonus(g);
  countDownBonusLit(g);
  EXPECT_EQ(g.actors.bonusColumn, column);
  EXPECT_EQ(g.actors.bonusRow, row);
  EXPECT_EQ(g.actors.bonusWaitLeft, 0);
  EXPECT_EQ(g.actors.bonusLitLeft, 10);
  EXPECT_TRUE(b.insideIs(column, row, 3, true));
  ASSERT_EQ(b.clicks(), 1);
  // 3 * 10,000,000 / 5824 is 5151.1, rounded to 5151.
  EXPECT_EQ(b.platform.toneLog().back().durationMicros, 5151);  // 3/32 of a clock tick
}

TEST(BonusBox, GoesDarkAfterItsLitTime) {
  BonusGame b;
  Game& g = b.g;
  b.light(1, 1);
  b.host.advanceTo(9 * kSecond);
  countDownBonusLit(g);
  EXPECT_EQ(g.actors.bonusLitLeft, 1);
  EXPECT_TRUE(b.insideIs(1, 1, 3, true));
  b.host.advanceTo(10 * kSecond);
  countDownBonusLit(g);
  // light() makes no click itself; the two come from the countdown calls at 9 and 10 seconds.
  EXPECT_EQ(b.clicks(), 2);
  EXPECT_TRUE(b.insideIs(1, 1, 0, false));
  EXPECT_EQ(b.pixel(108, 100), 1);  // its lines stay
  EXPECT_EQ(b.pixel(150, 130), 1);
  EXPECT_EQ(g.actors.bonusRow, -1);
  EXPECT_EQ(g.actors.bonusColumn, -1);
  EXPECT_EQ(g.actors.bonusLitLeft, 0);
  EXPECT_EQ(g.actors.bonusWaitLeft, 30);
  // With no box lit, a further call must stay silent.
  countDownBonusLit(g);
  EXPECT_EQ(b.clicks(), 2);
}

// A pick that falls on a complete or a blocked box lights nothing, and the next try comes a
// whole interval later.
TEST(BonusBox, AttemptOnAFinishedBoxWaitsAgain) {
  for (const i16 entry : {i16{0}, i16{-1}}) {
    BonusGame b;
    Game& g = b.g;
    // The pick is random, so all nine boxes get the entry and whichever is hit is unfit.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        g.board.ledger.at(c, r) = entry;
      }
    }
    const std::vector<std::uint8_t> before = b.platform.screen().pixels();
    b.host.advanceTo(30 * kSecond);
    countDownToBonus(g);
    countDownBonusLit(g);
    EXPECT_EQ(g.actors.bonusRow, -1);
    EXPECT_EQ(g.actors.bonusLitLeft, 0);
    EXPECT_EQ(g.actors.bonusWaitLeft, 30);
    EXPECT_EQ(b.clicks(), 0);
    EXPECT_TRUE(b.platform.screen().pixels() == before);
    // The new wait began at 30 seconds, so at 59 seconds 29 of its 30 are gone.
    b.host.advanceTo(59 * kSecond);
    countDownToBonus(g);
    EXPECT_EQ(g.actors.bonusWaitLeft, 1);
  }
}

TEST(BonusBox, CompletedWhileLitScoresOneHundredAndKeepsItsHundred) {
  BonusGame b;
  Game& g = b.g;
  b.light(1, 2);
  g.board.ledger.at(1, 2) = g.board.playerStep;  // one booking from complete
  const std::size_t tonesBefore = b.platform.toneLog().size();

  bookEdge(g, 1, 2);

  EXPECT_EQ(g.flow.score, 100.0F);
  EXPECT_EQ(g.board.boxesLeft, 8);
  // Stops the test here if a tone is missing, because the next lines index into the log.
  ASSERT_EQ(b.platform.toneLog().size(), tonesBefore + 2);
  EXPECT_EQ(b.platform.toneLog()[tonesBefore].frequency, 1000);
  EXPECT_EQ(b.platform.toneLog()[tonesBefore + 1].frequency, 3000);
  EXPECT_TRUE(b.insideIs(1, 2, 3, true));  // white with "100", never "50"
  EXPECT_EQ(g.actors.bonusRow, -1);
  EXPECT_EQ(g.actors.bonusLitLeft, 0);
  EXPECT_EQ(g.actors.bonusWaitLeft, 30);
  // The box is no longer the bonus box, so a later countdown must neither click nor wipe its white
  // fill.
  countDownBonusLit(g);
  EXPECT_EQ(b.clicks(), 0);
  EXPECT_TRUE(b.insideIs(1, 2, 3, true));
}

}  // namespace
}  // namespace vorlix
