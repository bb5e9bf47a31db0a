#include <gtest/gtest.h>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"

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

// The pause after a lost man ends at the fifth change of the seconds reading: between 4 and
// 5 seconds after it starts, depending on where in the second it starts.
TEST(PauseFor, ReturnsAtTheFifthChangeOfTheSeconds) {
  for (std::int64_t start : {0LL, 1LL, 400'000LL, 999'999LL, 57'300'000LL}) {
    HeadlessHost host(HeadlessHost::Options{12 * 3600 + 59, 55000});
    Platform p(host);
    Game g(p);
    host.advanceTo(start);
    g.flow.pauseSeconds = 5;
    pauseFor(g);
    const std::int64_t fifthChange = (start / 1'000'000 + 5) * 1'000'000;
    EXPECT_EQ(host.nowMicros(), fifthChange) << start;
  }
}

}  // namespace
}  // namespace vorlix
