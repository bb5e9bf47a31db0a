// The window's clock against the scripted runs': the same virtual time after every kind of
// wait, and a player's keys written down with their times play the same run again headless.

#include "hosts/realtime/paced_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fake_window.h"
#include "hosts/headless/headless_host.h"
#include "hosts/realtime/pause.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

enum class Step { Tick, Delay, ShortDelay, Tone, ShortTone, ClockWait, KeyWait };

// Runs one step as the game would and says what it saw: the time after it and the keys read.
std::string run(Platform& p, Step step) {
  std::string seen;
  switch (step) {
    case Step::Tick:
      for (std::string key = p.readKeyNoWait(); !key.empty(); key = p.readKeyNoWait()) {
        seen += key;
      }
      p.endTick();
      break;
    case Step::Delay:
      p.delay(25000);
      break;
    case Step::ShortDelay:  // ends within the millisecond it starts in, or just after it
      p.delay(400);
      break;
    case Step::Tone:
      p.playMusic("MF");
      p.playTone(800, 1.5);
      break;
    case Step::ShortTone:  // 1/32 of a tick: waits that end within a millisecond
      p.playMusic("MF");
      p.playTone(800, 1.0 / 32);
      break;
    case Step::ClockWait:
      p.idle(WaitReason::Clock);
      break;
    case Step::KeyWait:
      seen += p.readKeyWait();
      break;
  }
  return std::to_string(p.host().nowMicros()) + " " + seen;
}

TEST(PacedClock, EveryWaitEndsAtTheSameVirtualTimeAsInTheScriptedRuns) {
  struct Case {
    Step step;
    std::int64_t after;  // virtual microseconds after the step, in both hosts
  };
  // Tone: 1.5 ticks of 1/18.2 s, the second one waits for the first.
  const std::int64_t toneMicros = 82418;
  const Case cases[] = {
      {Step::Tick, 55000},          {Step::Delay, 80000},
      {Step::Tone, 80000},          {Step::Tone, 80000 + toneMicros},
      {Step::ClockWait, 1'000'000}, {Step::Tick, 1'055'000},
      {Step::KeyWait, 2'500'000},  // the player presses at 2.5 s
      {Step::Tick, 2'555'000},
  };
  HeadlessHost headless;
  Platform scripted(headless);
  headless.scheduleKeys(2'500'000, {Key{'x', 0}});
  FakeWindowHost window;
  Platform windowed(window);
  window.wall.press(2'500'000, Key{'x', 0});
  for (const Case& c : cases) {
    const std::string a = run(scripted, c.step);
    const std::string b = run(windowed, c.step);
    EXPECT_EQ(scripted.host().nowMicros(), c.after) << a;
    EXPECT_EQ(a, b);
  }
}

TEST(PacedClock, AKeyPressedDuringATickEntersAtItsEndAndAWaitLastsToTheMillisecond) {
  FakeWindowHost window;
  Platform p(window);
  std::vector<std::pair<std::int64_t, std::size_t>> entered;
  window.clock.onKeysEntered([&](std::int64_t ms, const std::vector<Key>& keys) {
    entered.emplace_back(ms, keys.size());
  });
  window.wall.press(20'000, Key{'a', 0});  // while the first tick is worked out
  EXPECT_EQ(p.readKeyNoWait(), "");
  window.wall.work(30'000);
  // Not in the middle of a tick: a look before found the buffer empty.
  EXPECT_EQ(p.readKeyNoWait(), "");
  p.endTick();
  EXPECT_EQ(p.readKeyNoWait(), "a");
  window.wall.press(400'400, Key{'b', 0});
  EXPECT_EQ(p.readKeyWait(), "b");
  EXPECT_EQ(p.host().nowMicros(), 401'000);  // to the next whole millisecond
  const std::vector<std::pair<std::int64_t, std::size_t>> expected = {{55, 1}, {401, 1}};
  EXPECT_EQ(entered, expected);
}

TEST(PacedClock, ALateTickIsFollowedAtOnceAndTheScheduleGoesOnFromThere) {
  FakeWindowHost window;
  Platform p(window);
  window.wall.work(200'000);  // a tick that takes far too long
  p.endTick();
  EXPECT_EQ(window.wall.wallMicros(), 200'000);  // no wait
  p.endTick();
  EXPECT_EQ(window.wall.wallMicros(), 255'000);  // one period later, no burst
  EXPECT_EQ(p.host().nowMicros(), 110'000);
}

// Steps of a game at random, most of them ticks.
std::vector<Step> randomSteps(std::mt19937& random, int count) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t r = random() % 100;
    steps.push_back(r < 55   ? Step::Tick
                    : r < 60 ? Step::Delay
                    : r < 65 ? Step::ShortDelay
                    : r < 70 ? Step::Tone
                    : r < 82 ? Step::ShortTone
                    : r < 86 ? Step::ClockWait
                             : Step::KeyWait);
  }
  return steps;
}

// Presses at random wall times, many a fraction of a millisecond apart, and enough of them for
// every wait for a key.
void pressAtRandom(FakeWall& wall, std::mt19937& random, int count) {
  std::int64_t at = 0;
  for (int i = 0; i < count; ++i) {
    at += static_cast<std::int64_t>(random() % 3 == 0 ? random() % 1000 : random() % 300'000);
    wall.press(at, Key{static_cast<char>('a' + i % 26), 0});
  }
}

// Any run in the window, its keys written down as the window hands them to the game, plays
// again headless with the same times and the same keys read at every step.
TEST(PacedClock, APlayersRunWrittenDownPlaysTheSameHeadless) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Step> steps = randomSteps(random, 300);
    FakeWindowHost window;
    Platform windowed(window);
    std::vector<std::pair<std::int64_t, std::vector<Key>>> written;
    window.clock.onKeysEntered(
        [&](std::int64_t ms, const std::vector<Key>& keys) { written.emplace_back(ms, keys); });
    pressAtRandom(window.wall, random, 600);
    std::vector<std::string> windowSeen;
    for (const Step step : steps) {
      window.wall.work(static_cast<std::int64_t>(random() % 3 == 0 ? 0 : random() % 9000));
      windowSeen.push_back(run(windowed, step));
    }

    HeadlessHost headless;
    Platform scripted(headless);
    for (const auto& [ms, keys] : written) {
      headless.scheduleKeys(ms * 1000, keys);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
      ASSERT_EQ(run(scripted, steps[i]), windowSeen[i]) << "seed " << seed << ", step " << i;
    }
    for (std::size_t i = 1; i < written.size(); ++i) {
      ASSERT_LE(written[i - 1].first, written[i].first) << "seed " << seed;
    }
  }
}

// Keys pressed while the program works without game time (a save, the wait for the table's
// lock) are in the buffer when the game empties it before its next prompt, so they never act
// on it; the keys written down do the same headless.
TEST(PacedClock, KeysPressedDuringWorkWithoutGameTimeReachTheFlushBeforeAPrompt) {
  FakeWindowHost window;
  Platform p(window);
  std::vector<std::pair<std::int64_t, std::vector<Key>>> written;
  window.clock.onKeysEntered(
      [&](std::int64_t ms, const std::vector<Key>& keys) { written.emplace_back(ms, keys); });
  // The sign-in's RETURN, then the save that waits two seconds for another game's lock, P
  // pressed meanwhile, and the menu's flush and prompt; Q a while after the prompt appeared.
  const auto session = [](Platform& platform, const std::function<void()>& save) {
    std::string seen = platform.readKeyWait();
    save();
    for (std::string key = platform.readKeyNoWait(); !key.empty(); key = platform.readKeyNoWait()) {
      seen += "[" + key + "]";  // thrown away
    }
    return seen + platform.readKeyWait();
  };
  window.wall.press(1'000'000, Key{'\r', 0});
  window.wall.press(3'500'000, Key{'q', 0});
  const std::string windowSeen = session(p, [&] {
    window.wall.work(1'000'000);
    window.wall.press(window.wall.wallMicros(), Key{'p', 0});
    window.wall.work(1'000'000);
  });
  EXPECT_EQ(windowSeen, "\r[p]q");

  HeadlessHost headless;
  Platform scripted(headless);
  for (const auto& [ms, keys] : written) {
    headless.scheduleKeys(ms * 1000, keys);
  }
  EXPECT_EQ(session(scripted, [] {}), windowSeen);
}

// A run the window stops (it was closed, or the program got a signal) anywhere, in the game's
// work or inside a wait, stops headless at the same point when its keys are followed by an
// `end` at the moment the window chose.
TEST(PacedClock, ARunStoppedAnywhereStopsHeadlessAtTheSamePointAsAtItsEnd) {
  for (std::uint32_t seed = 1; seed <= 80; ++seed) {
    std::mt19937 random(seed);
    const std::vector<Step> steps = randomSteps(random, 60);
    FakeWindowHost window;
    Platform windowed(window);
    std::vector<std::pair<std::int64_t, std::vector<Key>>> written;
    window.clock.onKeysEntered(
        [&](std::int64_t ms, const std::vector<Key>& keys) { written.emplace_back(ms, keys); });
    pressAtRandom(window.wall, random, 200);
    // Stopped after some steps: between two of them, or at some idle within one.
    const std::size_t stopStep = random() % steps.size();
    const bool inWait = random() % 2 == 0;
    int idles = static_cast<int>(random() % 4);
    std::size_t step = 0;
    window.wall.whileIdle = [&] {
      if (inWait && step == stopStep && idles-- == 0) {
        window.run.stop();
      }
    };
    std::vector<std::string> windowSeen;
    bool windowEnded = false;
    try {
      for (step = 0; step < steps.size(); ++step) {
        if (!inWait && step == stopStep) {
          window.run.stop();
        }
        window.wall.work(static_cast<std::int64_t>(random() % 3 == 0 ? 0 : random() % 9000));
        windowSeen.push_back(run(windowed, steps[step]));
      }
    } catch (const ProgramEnd&) {
      windowEnded = true;
    }
    const std::int64_t windowStoppedAt = windowed.host().nowMicros();
    const std::optional<std::int64_t> end = window.clock.stoppedAt();
    if (!end) {
      continue;  // stopped in a wait that never idled: nothing to compare
    }
    ASSERT_TRUE(windowEnded) << "seed " << seed;

    HeadlessHost headless;
    Platform scripted(headless);
    for (const auto& [ms, keys] : written) {
      ASSERT_LT(ms, *end) << "seed " << seed;
      headless.scheduleKeys(ms * 1000, keys);
    }
    headless.scheduleAction(*end * 1000, [] { throw ScriptEnded{}; });
    std::vector<std::string> scriptedSeen;
    try {
      for (const Step s : steps) {
        scriptedSeen.push_back(run(scripted, s));
      }
    } catch (const ScriptEnded&) {
    }
    ASSERT_EQ(scriptedSeen, windowSeen) << "seed " << seed;
    ASSERT_EQ(scripted.host().nowMicros(), windowStoppedAt) << "seed " << seed;
  }
}

// Paused stretches are left out of the clock the timeline is paced by, however the pause began
// and ended; a key that resumes is the pause's.
TEST(Pause, TheWallClockStandsStillWhilePaused) {
  Pause pause(1'000);
  EXPECT_EQ(pause.wallMicros(51'000), 50'000);
  pause.pauseKey(51'000);
  EXPECT_EQ(pause.wallMicros(900'000), 50'000);
  EXPECT_TRUE(pause.takeKey(951'000));  // any key resumes, and is not the game's
  EXPECT_FALSE(pause.paused());
  EXPECT_FALSE(pause.takeKey(952'000));
  EXPECT_EQ(pause.wallMicros(961'000), 60'000);
  pause.lostFocus(false, 970'000);  // at a prompt: nothing to pause
  EXPECT_FALSE(pause.paused());
  pause.lostFocus(true, 970'000);
  pause.lostFocus(true, 990'000);  // paused already
  EXPECT_EQ(pause.wallMicros(2'000'000), 69'000);
  pause.pauseKey(3'000'000);
  EXPECT_EQ(pause.wallMicros(3'001'000), 70'000);
}

}  // namespace
}  // namespace vorlix
