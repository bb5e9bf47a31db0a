#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace vorlix {
namespace {

constexpr std::int64_t kMs = 1000;
constexpr std::int64_t kSecond = 1'000'000;

// A headless host that notes, for every sound, the mode it was called in and when; and when
// the game began each wait for a key.
class ListeningHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  struct Cue {
    Tone tone;
    SoundMode mode;
    std::int64_t calledAt;
  };
  std::vector<Cue> cues;
  std::vector<std::int64_t> keyWaits;
  std::vector<SoundMode> tickModes;

  void toneScheduled(const Tone& tone) override {
    if (tone.frequency != 0) {
      cues.push_back({tone, platform_->soundMode(), nowMicros()});
    }
  }
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override {
    if (why == WaitReason::Key) {
      keyWaits.push_back(nowMicros());
    }
    HeadlessHost::waitUntil(why, untilMicros, keyboard);
  }
  void endTick() override {
    tickModes.push_back(platform_->soundMode());
    HeadlessHost::endTick();
  }
};

// A whole game at level 1 in which the man never moves: the seeker catches him three times.
TEST(SoundCues, AGameOfThreeCatches) {
  const ScratchDirectory dir("vorlix_sound_cues");
  ListeningHost host;
  Platform platform(host, dir.path());
  Game g(platform);
  host.scheduleKeys(100 * kMs, {Key{'A'}, Key{'B'}, Key{'C'}, Key{'\r'}});
  host.scheduleKeys(500 * kMs, {Key{'z'}});  // not a menu choice: a beep
  host.scheduleKeys(1000 * kMs, {Key{'P'}});
  // Keys that start the three screens and steer nowhere.
  for (const std::int64_t at : {5 * kSecond, 40 * kSecond, 60 * kSecond}) {
    host.scheduleKeys(at, {Key{'x'}});
  }
  try {
    runProgram(g);
    FAIL() << "the program ended by itself";
  } catch (const ScriptEnded&) {
  }

  EXPECT_EQ(g.flow.livesLeft, -1);
  std::vector<ListeningHost::Cue> catches;
  std::vector<int> order;  // frequencies, the clicks of a lit box taken as one
  for (const ListeningHost::Cue& cue : host.cues) {
    if (cue.tone.frequency == 500) {
      EXPECT_EQ(cue.mode, SoundMode::Background);
      EXPECT_EQ(cue.tone.durationMicros, 5151);
      if (!order.empty() && order.back() == 500) {
        continue;
      }
    }
    order.push_back(cue.tone.frequency);
    if (cue.tone.frequency == 800) {
      EXPECT_EQ(cue.mode, SoundMode::Foreground);
    }
    if (cue.tone.frequency == 37) {
      catches.push_back(cue);
    }
  }
  // The first catch resets the extra point box; it lights 30 seconds later, in the second
  // life, and that life ends while it is still lit.
  EXPECT_EQ(order, (std::vector<int>{800, 37, 500, 37, 37}));

  ASSERT_EQ(catches.size(), 3U);
  for (const ListeningHost::Cue& c : catches) {
    EXPECT_EQ(c.mode, SoundMode::Foreground);
    EXPECT_EQ(c.tone.durationMicros, 1'923'077);  // 35 clock ticks
    EXPECT_EQ(c.tone.startMicros, c.calledAt);    // nothing was still sounding
    // The pause starts with the tone, not after it: the next wait for a key (the next screen,
    // or the menu after the last man) comes 4 to 5 seconds after the tone began.
    std::int64_t nextWait = -1;
    for (const std::int64_t at : host.keyWaits) {
      if (at > c.calledAt) {
        nextWait = at;
        break;
      }
    }
    EXPECT_GE(nextWait - c.calledAt, 4 * kSecond);
    EXPECT_LE(nextWait - c.calledAt, 5 * kSecond);
  }
  ASSERT_FALSE(host.tickModes.empty());
  for (const SoundMode mode : host.tickModes) {
    EXPECT_EQ(mode, SoundMode::Background);
  }
}

// With very short ticks the clicks of a lit box pile up; once 256 are waiting, every tick waits
// for room and the game runs at the pace of the clicks.
TEST(SoundCues, AFullQueueOfClicksHoldsTheTick) {
  HeadlessHost host(HeadlessHost::Options{12 * 3600, 1 * kMs});
  Platform platform(host);
  Game g(platform);
  startUp(g);
  g.flow.level = 1;
  g.flow.livesLeft = 2;
  setLevelParameters(g);
  setUpBoard(g);
  drawMan(g);
  drawSeeker(g);
  platform.playMusic("MB");
  resetBonusBox(g);
  g.actors.bonusWaitLeft = 1;  // light at the first tick
  g.actors.bonusWaitMark = static_cast<i16>(secondsNow(g) - 1);

  for (int tick = 0; tick < 200; ++tick) {
    playTick(g);
  }
  ASSERT_GT(g.actors.bonusLitLeft, 0);
  EXPECT_EQ(host.nowMicros(), 200 * kMs);  // room in the queue: no waiting yet

  for (int tick = 200; tick < 1000; ++tick) {
    playTick(g);
  }
  ASSERT_GT(g.actors.bonusLitLeft, 0);
  const std::vector<Tone>& log = platform.toneLog();
  ASSERT_EQ(log.size(), 1000U);
  constexpr std::int64_t kClick = 5151;
  // Clicks follow one another without a break, so the last of 1000 starts 999 clicks in; the
  // tick that queued it waited until only 255 were ahead of it.
  EXPECT_EQ(log.back().startMicros, log.front().startMicros + 999 * kClick);
  EXPECT_GE(host.nowMicros(), log.back().startMicros - 256 * kClick);
  EXPECT_GT(host.nowMicros(), 3 * kSecond);
}

}  // namespace
}  // namespace vorlix
