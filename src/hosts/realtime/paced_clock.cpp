#include "hosts/realtime/paced_clock.h"

#include <utility>

#include "platform/errors.h"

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

std::int64_t PacedClock::stop() {
  if (!stopMillis_) {
    stopMillis_ = timeline_.firstUnlookedMillis();
    pressed_.clear();
    replaying_ = true;  // no key of the player's from here on
    timeline_.scheduleAction(*stopMillis_ * kMicrosPerMilli, [] { throw ProgramEnd{}; });
  }
  return *stopMillis_;
}

void PacedClock::looked(const Keyboard* keyboard) {
  if (timeline_.lookedAt() != lookMoment_) {
    lookMoment_ = timeline_.lookedAt();
    keysAtLook_ = keyboard != nullptr ? keyboard->size() : 0;
    readsSinceLook_ = 0;
  }
}

bool PacedClock::keysMayEnterLate(const Keyboard& keyboard) const {
  // Each read takes at most one key and only the timeline puts keys in: the buffer holds as
  // many fewer keys than at the look as there were reads just when every read found one.
  return keyboard.size() + readsSinceLook_ == keysAtLook_ &&
         keysAtLook_ + pressed_.size() <= Keyboard::kCapacity;
}

void PacedClock::paceTo(std::int64_t micros) {
  if (stopMillis_) {
    return;  // a run cut short goes on at once to where it stops
  }
  // Late: the schedule goes on from here.
  if (wallNow() > micros) {
    origin_ = wall_.wallMicros() - micros;
    return;
  }
  while (wallNow() < micros && !stopMillis_) {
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
      timeline_.scheduleKeys(*ms * kMicrosPerMilli, keys);
    }
  }
  timeline_.runDue(keyboard);
  looked(keyboard);
}

void PacedClock::pollInput(Keyboard& keyboard) {
  // Keys enter at the end of a tick or inside a wait; a look now takes what is due, and the
  // keys pressed meanwhile when a script can hold them at the point where keys last entered.
  timeline_.runDue(&keyboard);
  looked(&keyboard);
  if (!pressed_.empty() && keysMayEnterLate(keyboard)) {
    if (const std::optional<std::int64_t> ms = timeline_.repeatedLookMillis()) {
      std::vector<Key> keys;
      keys.swap(pressed_);
      keysAtLook_ += keys.size();
      if (keysEntered_) {
        keysEntered_(*ms, keys);
      }
      timeline_.scheduleKeys(*ms * kMicrosPerMilli, keys);
      timeline_.runDue(&keyboard);
    }
  }
  ++readsSinceLook_;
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
    looked(&keyboard);
    return;
  }
  timeline_.moveTo(untilMicros);
  enterKeys(&keyboard);
}

void PacedClock::waitForKey(std::int64_t untilMicros, Keyboard& keyboard) {
  timeline_.runDue(&keyboard);
  looked(&keyboard);
  if (!keyboard.empty()) {
    return;
  }
  for (;;) {
    if (replaying_) {
      waitForReplayKey(untilMicros, keyboard);  // the run was stopped meanwhile
      return;
    }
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
  looked(&keyboard);
  if (!keyboard.empty()) {
    return;
  }
  const std::optional<std::int64_t> next = timeline_.nextKeyAt();
  if (!next && untilMicros < 0) {
    // No key will come: as headless, the wait passes what is still to come (a replay's end,
    // the moment a stopped run ends), and then the run is over.
    if (const std::optional<std::int64_t> last = timeline_.lastEventAt()) {
      paceTo(*last);
      timeline_.advanceTo(*last, &keyboard);
    }
    if (stopMillis_) {
      throw ProgramEnd{};
    }
    throw ReplayEnded{};
  }
  const std::int64_t until = next && (untilMicros < 0 || *next < untilMicros) ? *next : untilMicros;
  paceTo(until);
  timeline_.advanceTo(until, &keyboard);
  looked(&keyboard);
}

}  // namespace vorlix
