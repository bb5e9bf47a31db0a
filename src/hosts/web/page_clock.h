#pragma once

// The game's clock in a web page: real time since the page started the game, standing still
// while the game is paused, and the schedule of ticks that paces play. Waits sleep; the
// browser gets on with its own work (events, drawing, sound) while they do.

#include <cstdint>

#include "hosts/window/pacing.h"
#include "platform/platform.h"

namespace vorlix {

class PageClock {
 public:
  // Real time, and a sleep that lets the browser run.
  class Wall {
   public:
    virtual std::int64_t micros() = 0;
    virtual void sleep(std::int64_t micros) = 0;

   protected:
    ~Wall() = default;
  };
  // What the rest of the page does around the clock's sleeps.
  class Chores {
   public:
    // Takes the input that arrived; keys go into `keyboard` (none: they are dropped).
    virtual void takeEvents(Keyboard* keyboard) = 0;
    // Draws the screen's picture when it changed, or when the canvas needs drawing again.
    virtual void show() = 0;

   protected:
    ~Chores() = default;
  };

  // A wait for a key looks for it this often; a paused game looks for the end of its pause
  // this often.
  static constexpr std::int64_t kKeyLookMicros = 16000;
  static constexpr std::int64_t kPausedLookMicros = 100000;

  explicit PageClock(Wall& wall) : wall_(wall), start_(wall.micros()) {}

  // Microseconds of play since the start, pauses left out.
  std::int64_t nowMicros() const;

  bool paused() const { return paused_; }
  void pause();
  void resume();
  // True while ticks of play run: from a tick's end to the next wait for a key.
  bool inPlay() const { return inPlay_; }

  // Idles as Host::waitUntil asks, doing the chores before and after.
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard, Chores& chores);
  // The end of one tick of play: idles until the next tick is due, then shows the tick.
  void endTick(Keyboard* keyboard, Chores& chores);

 private:
  // One sleep towards `untilMicros` of play (< 0: a look for a key).
  void sleepTowards(std::int64_t untilMicros);

  Wall& wall_;
  std::int64_t start_;
  std::int64_t pausedTotal_ = 0;  // real time spent paused, pauses ended
  std::int64_t pausedAt_ = 0;
  bool paused_ = false;
  bool inPlay_ = false;
  TickSchedule ticks_{kTickMicros};
};

}  // namespace vorlix
