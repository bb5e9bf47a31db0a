#pragma once

// Real time in the window: a steady clock from the program's start, sleeps that wake when an
// event arrives, and the schedule of ticks that paces play.

#include <chrono>
#include <cstdint>

#include "hosts/window/pacing.h"
#include "platform/platform.h"

namespace vorlix {

class SdlClock {
 public:
  // What the rest of the window does while the clock waits: takes the events that arrived and
  // keeps the picture up.
  class Chores {
   public:
    // Takes every waiting event; keys go into `keyboard` (none: they are dropped).
    virtual void takeEvents(Keyboard* keyboard) = 0;
    // Takes the screen's picture and shows it when the player would see a difference, or when
    // the window needs drawing again.
    virtual void show() = 0;
    // The same, but only when the screen was drawn on since, or the window needs drawing.
    virtual void showIfNeeded() = 0;
    // The same, but only when the window needs drawing again.
    virtual void showIfAsked() = 0;

   protected:
    ~Chores() = default;
  };

  SdlClock();

  // Microseconds since the program started.
  std::int64_t nowMicros() const;
  // Seconds since midnight when the program started.
  int startSecondOfDay() const { return startSecondOfDay_; }

  // Idles as Host::waitUntil asks, doing the chores before and after.
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard, Chores& chores);
  // The end of one tick of play: shows the picture, then idles until the next tick is due.
  void endTick(Keyboard* keyboard, Chores& chores);

 private:
  // Sleeps until an event arrives or `untilMicros` (< 0: for a while).
  void sleep(std::int64_t untilMicros) const;

  std::chrono::steady_clock::time_point start_;
  int startSecondOfDay_ = 0;
  TickSchedule ticks_{kTickMicros};
};

}  // namespace vorlix
