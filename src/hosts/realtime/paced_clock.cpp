#include "hosts/realtime/paced_clock.h"

#include <utility>

namespace vorlix {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;

}  // namespace

PacedClock::PacedClock(WallClock& wall, std::int64_t tickMicros)
    : wall_(wall), timeline_(tickMicros) {
  origin_ = wall_.wallMicros();
}

std::int64_t PacedClock::wallTimelineMicros() const {
  return wall_.wallMicros() - origin_;
}

void PacedClock::keyPressed(const Key& key) {
  if (!replaying_) {
    pressed_.push_back(key);
  }
}

void PacedClock::paceTo(std::int64_t micros) {
  // Late: the schedule goes on from here.
  if (wallNow() > micros) {
    origin_ = wall_.wallMicros() - micros;
    return;
  }
  while (wallNow() < micros) {
    wall_.idleUntil(origin_ + micros);
  }
}

void PacedClock::enterKeys(Keyboard* keyboard) {
  if (!pressed_.empty()) {
    if (const std::optional<std::int64_t> ms = timeline_.liveKeyMillis()) {
      std::vector<Key> keys;
      keys.swap(pressed_);
      if (keysEntered_) {
        keysEntered_(*ms, keys);
      }
      timeline_.scheduleKeys(*ms * kMicrosPerMilli, std::move(keys));
    }
  }
  timeline_.runDue(keyboard);
}

void PacedClock::pollInput(Keyboard& keyboard) {
  // Keys enter only at the end of a tick or inside a wait; a look now takes what is due.
  timeline_.runDue(&keyboard);
}

void PacedClock::endTick(Keyboard* keyboard) {
  timeline_.passTick();
  paceTo(timeline_.now());
  enterKeys(keyboard);
}

void PacedClock::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  if (why == WaitReason::Key) {
    if (replaying_) {
      waitForReplayKey(untilMicros, keyboard);
    } else {
      waitForKey(untilMicros, keyboard);
    }
    return;
  }
  paceTo(untilMicros);
  if (replaying_) {
    timeline_.advanceTo(untilMicros, &keyboard);
    return;
  }
  timeline_.moveTo(untilMicros);
  enterKeys(&keyboard);
}

void PacedClock::waitForKey(std::int64_t untilMicros, Keyboard& keyboard) {
  timeline_.runDue(&keyboard);
  if (!keyboard.empty()) {
    return;
  }
  for (;;) {
    if (!pressed_.empty()) {
      // The wait lasted as long as the player took, to the millisecond.
      const std::int64_t ms = timeline_.keyWaitEndMillis(wallNow());
      timeline_.moveTo(ms * kMicrosPerMilli);
      enterKeys(&keyboard);
      return;
    }
    if (untilMicros >= 0 && wallNow() >= untilMicros) {
      timeline_.moveTo(untilMicros);
      enterKeys(&keyboard);
      return;
    }
    wall_.idleUntil(untilMicros >= 0 ? origin_ + untilMicros : -1);
  }
}

void PacedClock::waitForReplayKey(std::int64_t untilMicros, Keyboard& keyboard) {
  timeline_.runDue(&keyboard);
  if (!keyboard.empty()) {
    return;
  }
  const std::optional<std::int64_t> next = timeline_.nextKeyAt();
  if (!next && untilMicros < 0) {
    throw ReplayEnded{};
  }
  const std::int64_t until = next && (untilMicros < 0 || *next < untilMicros) ? *next : untilMicros;
  paceTo(until);
  timeline_.advanceTo(until, &keyboard);
}

}  // namespace vorlix
