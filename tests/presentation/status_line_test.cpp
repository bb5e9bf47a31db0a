#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_fixture.h"

namespace vorlix {
namespace {

using testing::BoardGame;

std::string statusRow(const BoardGame& b) {
  return b.platform.screen().textRows()[24];
}

const std::vector<int> kExtraManTune = {1047, 1175, 1319, 1397, 1319, 1175, 1047};

TEST(StatusLine, PrintsItsThreeFieldsInTheirColumns) {
  struct Case {
    float score;
    int lives, level;
    const char* row;
  };
  const Case cases[] = {
      {1250, 2, 3, " Score[  1250]    Lives[2]    Level[ 3] "},
      {-5, 0, 12, " Score[    -5]    Lives[0]    Level[12] "},
      // Too wide for their fields: printed whole after a "%"; later fields keep their place.
      {0, 12, 1, " Score[     0]    Lives[%12]  Level[ 1] "},
      {1000000, 2, 1, " Score[%1000000]  Lives[2]    Level[ 1] "},
  };
  for (const Case& c : cases) {
    BoardGame b(1);
    b.g.flow.score = c.score;
    b.g.flow.livesLeft = static_cast<i16>(c.lives);
    b.g.flow.level = static_cast<i16>(c.level);
    b.g.flow.lastLifeMark = c.score;  // no extra man in this call
    showStatusLine(b.g);
    EXPECT_EQ(statusRow(b), c.row);
  }
}

TEST(StatusLine, GivesOneManForEveryFiveThousandPoints) {
  struct Case {
    float score, markBefore;
    int livesAfter;
    float markAfter;
  };
  const Case cases[] = {
      {4950, 0, 2, 0},         {5000, 0, 3, 5000},  // exactly on the mark counts
      {12500, 0, 3, 10000},                         // one man a call, however far the score has run
      {-5, 0, 2, 0},           {9995, 5000, 2, 5000},  // fell below the last mark through gaps
      {10000, 5000, 3, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "score " << c.score << " after mark " << c.markBefore);
    BoardGame b(1);
    b.g.flow.score = c.score;
    b.g.flow.lastLifeMark = c.markBefore;
    b.g.flow.livesLeft = 2;
    showStatusLine(b.g);
    EXPECT_EQ(b.g.flow.livesLeft, c.livesAfter);
    EXPECT_EQ(b.g.flow.lastLifeMark, c.markAfter);
    EXPECT_EQ(b.toneFrequencies(), c.livesAfter == 3 ? kExtraManTune : std::vector<int>{});
    // The man is booked after the row is printed: it still shows the old count.
    EXPECT_EQ(statusRow(b).substr(18, 8), "Lives[2]");
  }
}

}  // namespace
}  // namespace vorlix
