#pragma once

// A window with the machine faked, for the tests of the window's clock and replays.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "hosts/realtime/paced_clock.h"
#include "hosts/realtime/realtime_run.h"
#include "platform/platform.h"

namespace vorlix {

// Thrown when the window waits for a key and nobody will press one.
struct NobodyPresses {};

// A wall clock that moves only when the window idles, and a player who presses keys at given
// wall times (microseconds after the start).
class FakeWall : public WallClock {
 public:
  std::int64_t wallMicros() override { return now_; }
  void idleUntil(std::int64_t untilMicros) override {
    if (whileIdle) {
      whileIdle();
    }
    auto next = presses_.begin();
    if (next != presses_.end() && (untilMicros < 0 || next->first <= untilMicros)) {
      now_ = std::max(now_, next->first);
      clock_->keyPressed(next->second);
      presses_.erase(next);
      return;
    }
    if (untilMicros < 0) {
      // A player who answers the wait, if there is one.
      if (answer) {
        if (const std::optional<Key> key = answer()) {
          now_ += 250'000;
          clock_->keyPressed(*key);
          return;
        }
      }
      throw NobodyPresses{};
    }
    now_ = std::max(now_, untilMicros);
  }
  std::function<std::optional<Key>()> answer;
  // Something the window sees while it idles (the player closes it, say).
  std::function<void()> whileIdle;
  // The game's own work takes wall time too.
  void work(std::int64_t micros) { now_ += micros; }
  void press(std::int64_t atMicros, Key key) { presses_.emplace(atMicros, key); }
  void attach(PacedClock& clock) { clock_ = &clock; }
  // Keys pressed while the game works, not while the window idles.
  void pressDue() {
    while (!presses_.empty() && presses_.begin()->first <= now_) {
      clock_->keyPressed(presses_.begin()->second);
      presses_.erase(presses_.begin());
    }
  }

 private:
  std::int64_t now_ = 0;
  std::multimap<std::int64_t, Key> presses_;
  PacedClock* clock_ = nullptr;
};

// The window's backend with the machine faked: its clock calls go to a RealtimeRun, as the SDL
// host's do, and the game's own work takes `workPerTick` of wall time a tick.
class FakeWindowHost : public Host {
 public:
  FakeWindowHost() { wall.attach(clock); }
  std::int64_t nowMicros() override { return run.nowMicros(); }
  int startSecondOfDay() override { return 12 * 3600; }
  void pollInput(Keyboard& keyboard) override {
    wall.pressDue();
    run.pollInput(keyboard);
  }
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override {
    run.waitUntil(why, untilMicros, keyboard);
  }
  void endTick() override {
    if (workPerTick) {
      wall.work(workPerTick());
    }
    run.endTick(&platform_->keyboard());
    if (afterTick) {
      afterTick();
    }
  }
  void scoresSaved(std::string_view failure) override { run.scoresSaved(failure); }

  FakeWall wall;
  RealtimeRun run{wall, kTickMicros};
  PacedClock& clock = run.clock();
  std::function<std::int64_t()> workPerTick;
  std::function<void()> afterTick;
};

}  // namespace vorlix
