#include <gtest/gtest.h>

#include <string>

#include "board/board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

constexpr std::int64_t kSecond = 1'000'000;

bool signShown(const BoardGame& b) {
  return b.pixel(0, 0) == 2;
}  // the red block of ON

// Level 1 with the man one step into the top line, from (4, 10) to (8, 10).
struct GapGame : BoardGame {
  explicit GapGame(int level = 1) : BoardGame(level) {
    pressArrow(scan::kRight);
    movePlayer(g);
  }
  // A tick in which no gap key is pressed and the man stands.
  void quietTick() {
    g.actors.gapRequested = 0;
    updateGap(g);
  }
  void tickWith(char key) {
    press(key);
    movePlayer(g);
  }
  // Colour of the stretch of the man's first step, if it is all one colour; -1 otherwise.
  int firstStepColour() const {
    const int colour = pixel(4, 10);
    for (int x = 5; x <= 8; ++x) {
      if (pixel(x, 10) != colour) {
        return -1;
      }
    }
    return colour;
  }
};

TEST(Gap, OpensOverTheLastStepForFivePoints) {
  GapGame b;
  Game& g = b.g;
  ASSERT_EQ(g.actors.playerX, 8);
  b.tickWith(' ');

  EXPECT_EQ(g.actors.playerX, 8);  // he stands for the tick
  EXPECT_EQ(g.actors.gapSecondsLeft, 9);
  EXPECT_EQ(g.actors.gapFromX, 4);
  EXPECT_EQ(g.actors.gapToX, 8);
  EXPECT_EQ(b.firstStepColour(), 0);  // both ends, the man's own pixel too
  EXPECT_EQ(b.pixel(9, 10), 1);
  EXPECT_EQ(b.pixel(4, 11), 1);
  EXPECT_TRUE(signShown(b));
  EXPECT_EQ(g.flow.score, -5.0F);  // below zero is allowed
  EXPECT_NE(b.platform.screen().textRows()[24].find("Score[    -5]"), std::string::npos);
}

TEST(Gap, KeyWhileOpenCostsNothing) {
  GapGame b;
  Game& g = b.g;
  b.tickWith('\r');
  b.host.advanceTo(3 * kSecond);
  b.tickWith(' ');
  EXPECT_EQ(g.flow.score, -5.0F);
  EXPECT_EQ(g.actors.gapSecondsLeft, 6);  // it goes on counting down
  EXPECT_EQ(g.actors.playerX, 8);
  EXPECT_TRUE(signShown(b));
}

TEST(Gap, ClosesRedAfterTheGapTime) {
  GapGame b;
  Game& g = b.g;
  b.tickWith(' ');
  b.host.advanceTo(8 * kSecond);
  b.quietTick();
  EXPECT_EQ(g.actors.gapSecondsLeft, 1);
  EXPECT_EQ(b.firstStepColour(), 0);
  b.host.advanceTo(9 * kSecond);
  b.quietTick();
  EXPECT_EQ(g.actors.gapSecondsLeft, 0);
  EXPECT_EQ(b.firstStepColour(), 2);
  EXPECT_FALSE(signShown(b));
  EXPECT_EQ(g.flow.score, -5.0F);
}

TEST(Gap, KeyInTheClosingTickReopensAtOnce) {
  GapGame b;
  Game& g = b.g;
  b.tickWith(' ');
  b.host.advanceTo(9 * kSecond);
  b.tickWith(' ');
  EXPECT_EQ(g.actors.gapSecondsLeft, 9);
  EXPECT_EQ(b.firstStepColour(), 0);
  EXPECT_TRUE(signShown(b));
  EXPECT_EQ(g.flow.score, -10.0F);
}

TEST(Gap, NothingBeforeTheFirstStep) {
  for (const char* key : {" ", "\r"}) {
    BoardGame b(1);
    Game& g = b.g;
    g.flow.typeAheadKey = key;  // the key that started the screen
    movePlayer(g);
    b.press(key[0]);
    movePlayer(g);
    EXPECT_EQ(g.actors.gapSecondsLeft, 0);
    EXPECT_EQ(g.flow.score, 0.0F);
    EXPECT_EQ(b.pixel(4, 10), 1);
    EXPECT_FALSE(signShown(b));
  }
}

TEST(Gap, ReverseOntoTheGapIsRefusedAndHeGoesOn) {
  GapGame b;
  Game& g = b.g;
  b.tickWith(' ');
  b.pressArrow(scan::kLeft);
  movePlayer(g);
  EXPECT_EQ(g.actors.playerX, 12);
  EXPECT_EQ(g.actors.playerDirection, 4);
  EXPECT_EQ(b.pixel(4, 10), 0);  // the gap stays cut behind him
  EXPECT_EQ(b.pixel(7, 10), 0);
}

// Level 10 has no gap time at all; from level 11 it is negative: the gap opens, costs its
// points and closes in the next tick.
TEST(Gap, GapTimeZeroAndBelow) {
  GapGame ten(10);
  ten.tickWith(' ');
  EXPECT_EQ(ten.g.actors.gapSecondsLeft, 0);
  EXPECT_EQ(ten.g.flow.score, 0.0F);
  EXPECT_FALSE(signShown(ten));

  GapGame eleven(11);
  Game& g = eleven.g;
  const int fromX = g.actors.lastStepFromX;
  const int y = g.actors.playerY;
  eleven.tickWith(' ');
  EXPECT_EQ(g.actors.gapSecondsLeft, -1);
  EXPECT_EQ(eleven.pixel(fromX, y), 0);
  EXPECT_EQ(g.flow.score, -5.0F);
  eleven.quietTick();  // the next tick, no time gone by
  EXPECT_EQ(g.actors.gapSecondsLeft, 0);
  EXPECT_EQ(eleven.pixel(fromX, y), 2);
  EXPECT_FALSE(signShown(eleven));
}

}  // namespace
}  // namespace vorlix
