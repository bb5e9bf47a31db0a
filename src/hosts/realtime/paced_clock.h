#pragma once

// The game's timeline in a window: the same virtual clock as the scripted runs, with the wall
// clock only pacing it. A tick is not shown before its time; a tick that ends late is followed
// at once by the next, and the schedule goes on from there (no burst of ticks to catch up).
// The keys a player presses enter the keyboard buffer at the points where a scripted run's keys
// would (the end of a tick, inside a wait), each at a whole millisecond of virtual time, so
// writing them down with their times gives a script that plays the same game again.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "hosts/timeline/timeline.h"
#include "platform/host.h"

namespace vorlix {

// What the pacing needs of the machine.
class WallClock {
 public:
  // Microseconds on a steady clock that stands still while the game is paused.
  virtual std::int64_t wallMicros() = 0;
  // Idles until `wallMicros` on that clock, or until something happens on the machine (a key,
  // a window event), whichever comes first; `untilMicros` < 0: until something happens. Takes
  // the machine's events meanwhile and may return early.
  virtual void idleUntil(std::int64_t untilMicros) = 0;

 protected:
  ~WallClock() = default;
};

// Thrown when a replay has no key left to give, or reaches its end: the watched run is over.
struct ReplayEnded {};

class PacedClock {
 public:
  PacedClock(WallClock& wall, std::int64_t tickMicros);

  Timeline& timeline() { return timeline_; }
  std::int64_t nowMicros() const { return timeline_.now(); }
  // The moment of the timeline that the wall clock stands at now, for the sound card: a little
  // behind or ahead of nowMicros() while the game works.
  std::int64_t wallTimelineMicros() const;

  // Keys come from the timeline's schedule (a replay being watched), not from the player.
  void setReplaying(bool replaying) { replaying_ = replaying; }
  // A key the player pressed: it enters the buffer at the next point where keys enter.
  void keyPressed(const Key& key);
  bool hasPressedKeys() const { return !pressed_.empty(); }
  // The wall clock's reading at timeline moment 0.
  std::int64_t origin() const { return origin_; }
  // Hears every group of the player's keys as it enters the buffer, with its millisecond.
  void onKeysEntered(std::function<void(std::int64_t millis, const std::vector<Key>&)> listener) {
    keysEntered_ = std::move(listener);
  }

  // The run is cut short (the window closed, the program got a signal): from here the clock
  // runs on without pacing and without the player's keys to the next look that moves it on,
  // where it ends the program (ProgramEnd) exactly as a script with an `end` at the millisecond
  // it returns stops there.
  std::int64_t stop();
  // The millisecond stop() chose, once it was called.
  std::optional<std::int64_t> stoppedAt() const { return stopMillis_; }

  // The host's halves of the game's clock (Host::pollInput, waitUntil, endTick). A look at the
  // keyboard with no game time gone since the last point where keys entered, and no key asked
  // for in vain since then, also takes the player's keys (pressed while the program did work
  // that takes no game time, such as a save): a script holding them at that point gives them
  // there, so a flush of the buffer throws them away in both.
  void pollInput(Keyboard& keyboard);
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard);
  // The tick's time passes on the timeline; then the wall clock catches up with it.
  void endTick(Keyboard* keyboard);

 private:
  std::int64_t wallNow() { return wall_.wallMicros() - origin_; }
  // Idles until the wall clock reaches `micros` of the timeline (at once when it is past).
  void paceTo(std::int64_t micros);
  // After the timeline moved to a point where keys enter: the player's keys go in, then
  // whatever else is due.
  void enterKeys(Keyboard* keyboard);
  void waitForKey(std::int64_t untilMicros, Keyboard& keyboard);
  void waitForReplayKey(std::int64_t untilMicros, Keyboard& keyboard);
  // After any look: a look at a new moment starts a fresh count of the key reads since.
  void looked(const Keyboard* keyboard);
  // Whether the player's keys may still enter at this look at the moment already looked at:
  // every read since the first look at it took a key, and the buffer had room for them there.
  bool keysMayEnterLate(const Keyboard& keyboard) const;

  WallClock& wall_;
  Timeline timeline_;
  std::int64_t origin_ = 0;   // the wall clock's reading at timeline moment 0
  std::vector<Key> pressed_;  // the player's keys not in the buffer yet
  bool replaying_ = false;
  std::optional<std::int64_t> stopMillis_;
  // Since the first look at the moment looked at last: the keys then in the buffer (with any
  // entered late since) and the reads of the keyboard.
  std::int64_t lookMoment_ = -1;
  std::size_t keysAtLook_ = 0;
  std::size_t readsSinceLook_ = 0;
  std::function<void(std::int64_t, const std::vector<Key>&)> keysEntered_;
};

}  // namespace vorlix
