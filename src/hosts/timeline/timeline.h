#pragma once

// The game's clock, the same for every host: virtual time that moves only as the game's own
// work moves it, and the key presses and actions that fall due on it.
//
// - a tick of play takes the tick period, and what falls due within it is seen at its end;
// - a fixed delay, a foreground tone and a full sound queue move the clock to their end;
// - the pause after a lost man moves it to the change of the seconds reading it waits for;
// - a wait for a key lasts until the next key press, however that is found: the next scripted
//   key, or a player at a real keyboard (in whole milliseconds).
// Keys enter the keyboard buffer only at these points, each at its own virtual time, so a run
// whose key presses are written down with their times can be played again exactly.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/key_list.h"

namespace vorlix {

class Timeline {
 public:
  explicit Timeline(std::int64_t tickMicros) : tickMicros_(tickMicros) {}

  std::int64_t now() const { return now_; }

  // Key presses that arrive at `atMicros`: put into the keyboard buffer, in order, at the first
  // look at the timeline at or after that time. A full buffer drops the rest, as on the PC.
  void scheduleKeys(std::int64_t atMicros, KeyList keys);
  // An action run at the first look at or after `atMicros` (it may throw to end the run).
  void scheduleAction(std::int64_t atMicros, std::function<void()> action);

  // Delivers the keys and runs the actions that are due by now.
  void runDue(Keyboard* keyboard);
  // Moves the clock forward to `micros`, each event on the way taken at its own time.
  void advanceTo(std::int64_t micros, Keyboard* keyboard);
  // The end of a tick: the tick's time passes, then what fell due within it is taken.
  void endTick(Keyboard* keyboard) {
    passTick();
    runDue(keyboard);
  }
  // The two halves of the above, for a host that puts a player's keys on the timeline between
  // them; and the same for the end of a wait.
  void passTick() { now_ += tickMicros_; }
  void moveTo(std::int64_t micros);

  // The time of the next key event still to come, of the last event of any kind.
  std::optional<std::int64_t> nextKeyAt() const;
  std::optional<std::int64_t> lastEventAt() const;

  // The whole millisecond that keys pressed on a real keyboard are given when they enter the
  // buffer at this point (after passTick or moveTo, before runDue): the latest one not after
  // now. None when that millisecond was already looked at, since a key at that time would have
  // been taken at that earlier look: such keys wait for the next point where keys enter.
  std::optional<std::int64_t> liveKeyMillis() const;
  // The whole millisecond at which a wait for a key that a player ends at `micros` (on this
  // clock) ends: no earlier than that, and after every look so far, so that the key is taken
  // in this wait and in no earlier look.
  std::int64_t keyWaitEndMillis(std::int64_t micros) const;
  // The whole millisecond that keys entering the buffer at a later look at the moment already
  // looked at (now) are given, so that a script holding them there gives them at the first
  // look at now: the latest one not after now, when no earlier look came after it. None when
  // the clock has moved on since the last look, or an earlier look fell within that
  // millisecond.
  std::optional<std::int64_t> repeatedLookMillis() const;
  // The earliest whole millisecond that no look has reached yet: an action scheduled there runs
  // at the next look that moves the clock on, and at no look before it.
  std::int64_t firstUnlookedMillis() const;
  // The latest time events were looked for (-1: none yet).
  std::int64_t lookedAt() const { return lookedAt_; }

 private:
  // A script's run puts millions of these on the timeline: an action is kept apart.
  struct Event {
    std::int64_t at = 0;
    KeyList keys;
    std::uint32_t action = 0;  // 1 + where it is in actions_; 0 for none
  };
  void schedule(Event event);

  std::int64_t tickMicros_;
  std::int64_t now_ = 0;
  // Notes a look for events at `at`.
  void look(std::int64_t at);

  std::int64_t lookedAt_ = -1;      // the latest time events were looked for
  std::int64_t lookedBefore_ = -1;  // the latest look before that one
  // Events in order of time; equal times in the order they were scheduled.
  std::deque<Event> events_;
  // The actions of the events, each emptied once it has run.
  std::deque<std::function<void()>> actions_;
};

}  // namespace vorlix
