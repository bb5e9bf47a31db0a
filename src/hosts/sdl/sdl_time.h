#pragma once

// Real time in the window: a steady clock from the program's start with the pause taken out of
// it, and sleeps that wake when an event arrives. The game's own clock is the shared timeline
// (hosts/realtime/paced_clock.h); this is the wall clock that paces it.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

#include "hosts/realtime/paced_clock.h"
#include "hosts/realtime/pause.h"

namespace vorlix {

class SdlClock : public WallClock {
 public:
  // What the rest of the window does while the clock idles: takes the events that arrived and
  // keeps the picture up.
  class Chores {
   public:
    // Takes every waiting event.
    virtual void takeEvents() = 0;
    // Shows the picture when the screen was drawn on since, or the window needs drawing.
    virtual void showIfNeeded() = 0;
    // A moment on the steady clock at which the picture changes by itself (the text cursor's
    // blink), if there is one.
    virtual std::optional<std::int64_t> nextChange() const = 0;

   protected:
    ~Chores() = default;
  };

  SdlClock();
  void setChores(Chores& chores) { chores_ = &chores; }

  // Microseconds since the program started, pauses and all.
  std::int64_t steadyMicros() const;
  // Seconds since midnight when the program started.
  int startSecondOfDay() const { return startSecondOfDay_; }
  // The date and time the program started.
  const std::tm& startLocal() const { return startLocal_; }

  const Pause& pause() const { return pause_; }
  void pauseKey() { pause_.pauseKey(steadyMicros()); }
  void lostFocus(bool playing) { pause_.lostFocus(playing, steadyMicros()); }
  // True when the key was the pause's (it resumed the game).
  bool keyTakenByPause() { return pause_.takeKey(steadyMicros()); }

  // WallClock
  std::int64_t wallMicros() override { return pause_.wallMicros(steadyMicros()); }
  void idleUntil(std::int64_t untilMicros) override;

 private:
  // Sleeps until an event arrives or `steadyUntil` (< 0: for a while).
  void sleep(std::int64_t steadyUntil) const;

  std::chrono::steady_clock::time_point start_;
  int startSecondOfDay_ = 0;
  std::tm startLocal_{};
  Pause pause_{0};
  Chores* chores_ = nullptr;
};

}  // namespace vorlix
