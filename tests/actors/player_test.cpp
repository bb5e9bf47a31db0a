/*
 * Tests one tick of the man's movement at a time: which key is taken, whether he turns, steps or
 * stands, and what the step books and paints. A key comes from flow.typeAheadKey or from the
 * keyboard, movePlayer acts on it, and a steering key that cannot be followed yet stays in lastKey
 * for later ticks. Each step is 4 pixels, and a step onto fresh line lowers the ledger entry of
 * the boxes beside it until an entry of 0 completes the box. The walking tests drive whole routes
 * through walkTo and compare entries, score and pixels on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

// An arrow key is a zero byte and a letter. The length must be given, or the string would end at
// the zero and be empty.
const std::string kUp = std::string("\0H", 2);
const std::string kLeft = std::string("\0K", 2);
const std::string kDown = std::string("\0P", 2);
const std::string kRight = std::string("\0M", 2);

// The man on the level-1 board (lines at x = 4, 108, 212, 316 and y = 10, 70, 130, 190),
// placed and moving as a case says, with this tick's key waiting in the keyboard.
struct KeyCase {
  const char* what;
  // lastKey keeps just the letter of an arrow key, so Left is expected as "K".
  std::string key, lastKey, expectLastKey;
  // Directions in the cases are 2 for left, 3 for down and 4 for right; 0 means he has not set
  // off.
  int x, y, direction;
  int expectX, expectY, expectDirection, expectGapRequested;
};

TEST(MovePlayer, TakesOneKeyATickAndStepsWhereTheLineAllows) {
  // Each case: the key, lastKey before and after; the man before; the man after, gapRequested.
  const KeyCase cases[] = {
      {"no key: on in his direction", "", "M", "M", 60, 10, 4, 64, 10, 4, 0},
      {"arrow back", kLeft, "M", "K", 60, 10, 4, 56, 10, 2, 0},
      {"keypad digit", "4", "M", "4", 60, 10, 4, 56, 10, 2, 0},
      {"capital letter", "K", "M", "K", 60, 10, 4, 56, 10, 2, 0},
      {"turn off the line: kept, on ahead", kDown, "M", "P", 60, 10, 4, 64, 10, 4, 0},
      {"turn off the board: forgotten, no step", kUp, "M", "", 60, 10, 4, 60, 10, 4, 0},
      {"turn at a crossing", kDown, "M", "P", 108, 10, 4, 108, 14, 3, 0},
      {"other key: kept, on ahead", "x", "M", "x", 60, 10, 4, 64, 10, 4, 0},
      {"lower case steers nowhere", "k", "M", "k", 60, 10, 4, 64, 10, 4, 0},
      {"SPACE: stands still", " ", "M", "M", 60, 10, 4, 60, 10, 4, 1},
      {"RETURN: stands still", "\r", "M", "M", 60, 10, 4, 60, 10, 4, 1},
      {"edge of the board ahead: stands", "", "", "", 316, 10, 4, 316, 10, 4, 0},
      {"standing, first key", kDown, "", "P", 4, 10, 0, 4, 14, 3, 0},
      {"standing, key off the board", kLeft, "", "", 4, 10, 0, 4, 10, 0, 0},
      {"standing, other key", "x", "", "x", 4, 10, 0, 4, 10, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    BoardGame b(1);
    ActorState& a = b.g.actors;
    a.playerX = static_cast<i16>(c.x);
    a.playerY = static_cast<i16>(c.y);
    a.playerDirection = static_cast<i16>(c.direction);
    a.lastKey = c.lastKey;
    // An arrow goes in by its scan code, the second byte; an empty key presses nothing, so the
    // tick runs without input.
    if (!c.key.empty() && c.key[0] == 0) {
      b.pressArrow(static_cast<std::uint8_t>(c.key[1]));
    } else {
      for (char ch : c.key) {
        b.press(ch);
      }
    }
    movePlayer(b.g);
    EXPECT_EQ(a.playerX, c.expectX);
    EXPECT_EQ(a.playerY, c.expectY);
    EXPECT_EQ(a.playerDirection, c.expectDirection);
    EXPECT_EQ(a.lastKey, c.expectLastKey);
    EXPECT_EQ(a.gapRequested, c.expectGapRequested);
    // The last step and the paint are checked just for cases in which he moves; the midpoint of a
    // step from x = 60 to 64 is 62.
    if (c.expectX != c.x || c.expectY != c.y) {
      EXPECT_EQ(a.lastStepFromX, c.x);
      EXPECT_EQ(a.lastStepFromY, c.y);
      EXPECT_EQ(b.pixel((c.x + c.expectX) / 2, (c.y + c.expectY) / 2), 2);  // painted red
    }
  }
}

TEST(MovePlayer, TheKeyThatStartedTheLifeIsTheFirstKeyOfPlay) {
  BoardGame b(1);
  b.g.flow.typeAheadKey = kRight;
  b.pressArrow(scan::kDown);  // waits for the next tick
  movePlayer(b.g);
  EXPECT_EQ(b.g.actors.playerX, 8);
  EXPECT_EQ(b.g.actors.playerY, 10);
  EXPECT_TRUE(b.g.flow.typeAheadKey.empty());
  // Down is still queued: a tick takes one key, and the type-ahead key goes first.
  EXPECT_EQ(b.platform.keyboard().size(), 1U);
}

TEST(MovePlayer, StepsOnlyOntoLineOrPaint) {
  struct Case {
    int colourAhead;
    bool steps;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(::testing::Message() << "colour ahead " << c.colourAhead);
    BoardGame b(1);
    ActorState& a = b.g.actors;
    a.playerX = 60;
    a.playerY = 10;
    a.playerDirection = 4;
    // Recolours the single pixel the next step would land on, 4 to the right of the man.
    b.platform.fillBox(64, 10, 64, 10, c.colourAhead);
    movePlayer(b.g);
    EXPECT_EQ(a.playerX, c.steps ? 64 : 60);
    // 312 is 78 steps of 4: 25 on each long side and 14 on each short one, as the step onto a
    // corner books nothing. One booked step leaves 308.
    EXPECT_EQ(b.entry(0, 0), c.colourAhead == 1 ? 308 : 312);  // only fresh line books
  }
}

// Steps the man until he stands at (x, y), at most `limit` ticks; the ticks taken, or -1.
int walkTo(BoardGame& b, int x, int y, int limit = 200) {
  // He moves before the position is compared, so a man already at the target walks on and 0 is
  // never returned.
  for (int tick = 1; tick <= limit; ++tick) {
    movePlayer(b.g);
    if (b.g.actors.playerX == x && b.g.actors.playerY == y) {
      return tick;
    }
  }
  return -1;
}

TEST(MovePlayer, WalkingRoundABoxCompletesItOneStepBeforeTheCorner) {
  BoardGame b(1);
  b.g.flow.typeAheadKey = kRight;
  // 104 pixels at 4 a step make 26 ticks, of which the last, onto the corner, is not booked.
  ASSERT_EQ(walkTo(b, 108, 10), 26);
  EXPECT_EQ(b.entry(0, 0), 312 - 25 * 4);
  b.pressArrow(scan::kDown);
  ASSERT_EQ(walkTo(b, 108, 70), 15);
  EXPECT_EQ(b.entry(0, 0), 312 - 39 * 4);
  // This side belongs to two boxes, so its 14 booked steps count for both.
  EXPECT_EQ(b.entry(1, 0), 312 - 14 * 4);  // the box right of that side
  b.pressArrow(scan::kLeft);
  ASSERT_EQ(walkTo(b, 4, 70), 26);
  EXPECT_EQ(b.entry(0, 1), 312 - 25 * 4);  // the box below that side
  b.pressArrow(scan::kUp);
  ASSERT_EQ(walkTo(b, 4, 18), 13);
  // 25 + 14 + 25 + 13 = 77 steps are booked, 308 of 312, which leaves exactly one step.
  EXPECT_EQ(b.entry(0, 0), 4);
  EXPECT_EQ(b.g.flow.score, 0.0F);
  movePlayer(b.g);  // onto (4, 14)
  EXPECT_EQ(b.g.actors.playerY, 14);
  EXPECT_EQ(b.entry(0, 0), 0);
  EXPECT_EQ(b.g.board.boxesLeft, 8);
  EXPECT_EQ(b.g.flow.score, 50.0F);
  EXPECT_EQ(b.pixel(4, 12), 1);  // the last stretch is still unpainted
  EXPECT_EQ(b.pixel(60, 10), 2);
  movePlayer(b.g);  // onto the corner: nothing more to book
  EXPECT_EQ(b.g.actors.playerY, 10);
  EXPECT_EQ(b.g.flow.score, 50.0F);
}

TEST(MovePlayer, OneStepCanCompleteTheBoxesOnBothSidesLeftOrAboveFirst) {
  struct Case {
    const char* what;
    int x, y;
    std::uint8_t key;
    int firstColumn, firstRow, secondColumn, secondRow;
  };
  const Case cases[] = {
      {"vertical line", 108, 10, scan::kDown, 0, 0, 1, 0},
      {"horizontal line", 4, 70, scan::kRight, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lighting one box and then the other tells the order: the lit box sounds 1000 Hz first.
    for (const bool firstLit : {true, false}) {
      BoardGame b(1);
      b.g.actors.playerX = static_cast<i16>(c.x);
      b.g.actors.playerY = static_cast<i16>(c.y);
      // An entry of 4 is one level-1 step from complete, so the single step below finishes both
      // boxes.
      b.g.board.ledger.at(c.firstColumn, c.firstRow) = 4;
      b.g.board.ledger.at(c.secondColumn, c.secondRow) = 4;
      // Setting the position is enough to make the box pay and sound as the bonus box; nothing
      // needs to be drawn.
      b.g.actors.bonusColumn = static_cast<i16>(firstLit ? c.firstColumn : c.secondColumn);
      b.g.actors.bonusRow = static_cast<i16>(firstLit ? c.firstRow : c.secondRow);
      b.pressArrow(c.key);
      movePlayer(b.g);
      EXPECT_EQ(b.g.board.boxesLeft, 7);
      // The lit box brings 100 points and the other 50, in whichever order they are completed.
      EXPECT_EQ(b.g.flow.score, 150.0F);
      // The lit box sounds 1000 then 3000 Hz, the other 3000 Hz alone, so the place of the 1000
      // shows which came first.
      EXPECT_EQ(b.toneFrequencies(), firstLit ? (std::vector<int>{1000, 3000, 3000})
                                              : (std::vector<int>{3000, 1000, 3000}));
    }
  }
}

TEST(MovePlayer, AReverseIsTakenAtOnceAndPaintedLineBooksNothing) {
  BoardGame b(1);
  b.g.flow.typeAheadKey = kRight;
  ASSERT_EQ(walkTo(b, 16, 10), 3);
  // Three steps of 4 are booked, from x = 4 to 16.
  EXPECT_EQ(b.entry(0, 0), 312 - 12);
  b.pressArrow(scan::kLeft);
  movePlayer(b.g);
  EXPECT_EQ(b.g.actors.playerX, 12);
  EXPECT_EQ(b.g.actors.playerDirection, 2);
  ASSERT_EQ(walkTo(b, 4, 10), 2);
  // The way back runs over red paint, which carries him but lowers no entry.
  EXPECT_EQ(b.entry(0, 0), 312 - 12);
}

TEST(MovePlayer, AHeldTurnIsTakenAtTheNextCrossingWhereItLeadsOntoALine) {
  BoardGame b(1);
  b.g.flow.typeAheadKey = kRight;
  ASSERT_EQ(walkTo(b, 60, 10), 14);
  // No line leads down from x = 60, so the key is held while he walks the 12 steps to the
  // crossing.
  b.pressArrow(scan::kDown);
  ASSERT_EQ(walkTo(b, 108, 10), 12);
  EXPECT_EQ(b.g.actors.lastKey, "P");
  EXPECT_EQ(b.g.actors.playerDirection, 4);
  // No new key is pressed here; the held "P" alone makes him turn.
  movePlayer(b.g);
  EXPECT_EQ(b.g.actors.playerX, 108);
  EXPECT_EQ(b.g.actors.playerY, 14);
  EXPECT_EQ(b.g.actors.playerDirection, 3);
}

TEST(MovePlayer, AKeyOffTheBoardIsForgottenAndTheManGoesOnNextTick) {
  BoardGame b(1);
  b.g.flow.typeAheadKey = kRight;
  ASSERT_EQ(walkTo(b, 20, 10), 4);
  b.pressArrow(scan::kUp);
  movePlayer(b.g);
  // The refused key costs him this tick but not his direction, so the next tick takes him on to
  // 24.
  EXPECT_EQ(b.g.actors.playerX, 20);
  EXPECT_EQ(b.g.actors.lastKey, "");
  movePlayer(b.g);
  EXPECT_EQ(b.g.actors.playerX, 24);
}

}  // namespace
}  // namespace vorlix
