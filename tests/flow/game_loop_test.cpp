#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

constexpr std::int64_t kMs = 1000;

// A game signed in and started at `startLevel`; a few ticks into its first screen the last box
// is taken (and, if asked, the seeker stands on the man in the same tick). The run stops at the
// wait for the key of the next screen.
struct ClearedScreen {
  int level, livesLeft, boxWidth, boxHeight;
};

ClearedScreen clearFirstScreen(int startLevel, bool seekerOnMan) {
  const ScratchDirectory dir("vorlix_game_loop");
  HeadlessHost host;
  Platform platform(host, dir.path());
  Game g(platform);
  g.aids.startLevel = static_cast<i16>(startLevel);
  host.scheduleKeys(100 * kMs, {Key{'A'}, Key{'B'}, Key{'C'}, Key{'\r'}});
  host.scheduleKeys(1000 * kMs, {Key{'P'}});
  host.scheduleKeys(5000 * kMs, {Key{'x'}});  // starts the screen, steers nowhere
  host.scheduleAction(5200 * kMs, [&g, seekerOnMan] {
    g.board.boxesLeft = 0;
    if (seekerOnMan) {
      g.actors.seekerX = g.actors.playerX;
      g.actors.seekerY = g.actors.playerY;
    }
  });
  try {
    runProgram(g);
    ADD_FAILURE() << "the program ended by itself";
  } catch (const ScriptEnded&) {
  }
  return {g.flow.level, g.flow.livesLeft, g.board.geometry.boxWidth, g.board.geometry.boxHeight};
}

TEST(GameLoop, AClearedScreenRaisesTheLevel) {
  struct Case {
    const char* what;
    int startLevel;
    bool seekerOnMan;
    ClearedScreen want;
  };
  const Case cases[] = {
      // the screen-complete test comes before the catch test: no man is lost
      {"cleared as the seeker arrives", 1, true, {2, 2, 76, 44}},
      // the highest level a 16-bit count can hold is played again, on the same board
      {"the last level there is", 32767, false, {32767, 2, 36, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ClearedScreen got = clearFirstScreen(c.startLevel, c.seekerOnMan);
    EXPECT_EQ(got.level, c.want.level);
    EXPECT_EQ(got.livesLeft, c.want.livesLeft);
    EXPECT_EQ(got.boxWidth, c.want.boxWidth);
    EXPECT_EQ(got.boxHeight, c.want.boxHeight);
  }
}

}  // namespace
}  // namespace vorlix
