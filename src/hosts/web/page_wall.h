#pragma once

// Real time in a web page: the browser's steady clock with the pause taken out of it, the wall
// clock the game's timeline is paced by (hosts/realtime/paced_clock.h), exactly as in the window.
// The page hears of its events (keys, clicks, touches, a hidden page) only while the program
// sleeps: idling sleeps towards its moment, and a wait for something to happen sleeps until the
// page's next event, so a page waiting at a prompt costs nothing. Gamepads send no events: once
// one is in use, such a wait looks at it in short sleeps. The browser gets on with its own work
// (its events, drawing, sound) while the program sleeps.

#include <cstdint>

#include "hosts/realtime/paced_clock.h"
#include "hosts/realtime/pause.h"

namespace vorlix {

class PageWall : public WallClock {
 public:
  // What the page gives the clock.
  class Browser {
   public:
    // Microseconds on the browser's steady clock, pauses and all.
    virtual std::int64_t steadyMicros() = 0;
    // Sleeps `micros` (rounded up to what the browser can do); `micros` < 0: until the page's
    // next event. The page's events arrive meanwhile.
    virtual void sleep(std::int64_t micros) = 0;
    // True once a gamepad is in use: it must be looked at, since it tells of nothing itself.
    virtual bool readsPads() = 0;
    // Takes what the page must look for itself (gamepads, a canvas to draw again).
    virtual void takeEvents() = 0;
    // Draws the screen's picture when it changed.
    virtual void show() = 0;

   protected:
    ~Browser() = default;
  };

  // A wait for something to happen looks at the gamepads this often; a wait on the clock
  // sleeps no longer than the other at a time.
  static constexpr std::int64_t kLookMicros = 16000;
  static constexpr std::int64_t kLongestSleepMicros = 100000;

  explicit PageWall(Browser& browser) : browser_(browser) {}

  bool paused() const { return pause_.paused(); }
  // The Pause key or the page's Pause button.
  void pauseKey() { pause_.pauseKey(browser_.steadyMicros()); }
  // The page was hidden; `playing`: a game is in play.
  void lostFocus(bool playing) { pause_.lostFocus(playing, browser_.steadyMicros()); }
  // True when a key was the pause's (it resumed the game).
  bool keyTakenByPause() { return pause_.takeKey(browser_.steadyMicros()); }

  // WallClock
  std::int64_t wallMicros() override { return pause_.wallMicros(browser_.steadyMicros()); }
  void idleUntil(std::int64_t untilMicros) override;

 private:
  Browser& browser_;
  Pause pause_{0};
};

}  // namespace vorlix
