#include <gtest/gtest.h>

#include "flow/game.h"

namespace vorlix {
namespace {

TEST(ElapsedSeconds, CountsAcrossTheMinuteWithOneWrap) {
  struct Case {
    i16 now, mark, expected;
  };
  for (const Case& c : {Case{17, 17, 0}, Case{20, 17, 3}, Case{2, 58, 4}, Case{1, 59, 2},
                        Case{59, 0, 59}, Case{0, 1, 59}}) {
    EXPECT_EQ(elapsedSeconds(c.now, c.mark), c.expected) << c.now << " from " << c.mark;
  }
}

}  // namespace
}  // namespace vorlix
