#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "autoplay/autoplay.h"

namespace vorlix {
namespace {

// A short soak: several games through several screens, every invariant checked after every
// tick. Games start at levels 1, 5 (blocked corners), 11 (gaps that close at once) and 15;
// after two screens the player gives up, so that games end and new ones begin.
TEST(Soak, ManyGamesKeepEveryInvariant) {
  SoakOptions options;
  options.ticks = 6000;
  options.seed = 3;
  options.startLevels = {1, 5, 11, 15};
  options.screensPerGame = 2;
  const SoakReport report = runSoak(options);
  EXPECT_EQ(report.failure, "") << describeSoak(report);
  EXPECT_EQ(report.ticks, options.ticks) << describeSoak(report);
  EXPECT_GE(report.games, 3) << describeSoak(report);
  EXPECT_GT(report.completions, 0) << describeSoak(report);
  EXPECT_GT(report.gaps, 0) << describeSoak(report);
}

TEST(Soak, SameSeedPlaysTheSameGames) {
  SoakOptions options;
  options.ticks = 1500;
  options.seed = 11;
  const SoakReport first = runSoak(options);
  const SoakReport second = runSoak(options);
  EXPECT_EQ(describeSoak(first), describeSoak(second));
}

// The checks themselves: a game whose state breaks an invariant must stop the soak.
TEST(Soak, ABrokenInvariantFailsTheRun) {
  struct Case {
    const char* name;
    std::function<void(Game&)> breakIt;
    const char* expected;  // part of the failure message
  };
  const Case cases[] = {
      {"score", [](Game& g) { g.flow.score += 50; }, "score"},
      {"boxes left", [](Game& g) { g.board.boxesLeft = static_cast<i16>(g.board.boxesLeft + 1); },
       "boxesLeft"},
      {"man off the lines",
       [](Game& g) {
         g.actors.playerX = static_cast<i16>(g.board.geometry.boardLeft + 1);
         g.actors.playerY = static_cast<i16>(g.board.geometry.boardTop + 1);
       },
       "the man"},
      {"seeker off the board",
       [](Game& g) { g.actors.seekerX = static_cast<i16>(g.board.geometry.boardRight + 9); },
       "the seeker"},
      {"ledger rises",
       [](Game& g) { g.board.ledger.at(0, 0) = static_cast<i16>(g.board.ledger.at(0, 0) + 4); },
       "rose"},
      {"ON sign without a gap", [](Game& g) { toggleGapSign(g); }, "ON sign"},
      {"service error", [](Game&) { throw RuntimeError(kIllegalFunctionCall); },
       "service error: Illegal function call"},
  };
  for (const Case& c : cases) {
    SoakOptions options;
    options.ticks = 400;
    options.afterTick = [&c, n = 0](Game& g) mutable {
      if (++n == 50) {
        c.breakIt(g);
      }
    };
    const SoakReport report = runSoak(options);
    EXPECT_EQ(report.failureTick, 50) << c.name << ": " << describeSoak(report);
    EXPECT_NE(report.failure.find(c.expected), std::string::npos)
        << c.name << ": " << report.failure;
  }
}

}  // namespace
}  // namespace vorlix
