/*
 * Keeps virtual time in microseconds, with the keys and actions due on it in a multimap sorted by
 * time. The clock is moved first and runDue then delivers what has fallen due. Every look is noted
 * in lookedAt_ and lookedBefore_, from which the millisecond queries work out free stamps for a
 * player's keys. liveKeyMillis has to be asked before runDue, whose look uses up the current
 * millisecond.
 */
#include "hosts/timeline/timeline.h"

#include <algorithm>
#include <utility>

namespace vorlix {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;

// Integer division truncates towards zero, so negative times are rounded down by hand: -1 gives
// -1, not 0. With lookedAt_ starting at -1, firstUnlookedMillis therefore starts at 0.
std::int64_t floorMillis(std::int64_t micros) {
  return micros >= 0 ? micros / kMicrosPerMilli
                     : -((-micros + kMicrosPerMilli - 1) / kMicrosPerMilli);
}

std::int64_t ceilMillis(std::int64_t micros) {
  return -floorMillis(-micros);
}

}  // namespace

void Timeline::scheduleKeys(std::int64_t atMicros, std::vector<Key> keys) {
  Event event;
  event.keys = std::move(keys);
  events_.emplace(atMicros, std::move(event));  // after any event already at that time
}

void Timeline::scheduleAction(std::int64_t atMicros, std::function<void()> action) {
  Event event;
  event.action = std::move(action);
  events_.emplace(atMicros, std::move(event));
}

void Timeline::look(std::int64_t at) {
  // A second look at the same time leaves lookedBefore_ alone; otherwise both would equal now_ and
  // repeatedLookMillis would find no millisecond.
  if (at > lookedAt_) {
    lookedBefore_ = lookedAt_;
    lookedAt_ = at;
  }
}

void Timeline::runDue(Keyboard* keyboard) {
  look(now_);
  while (!events_.empty() && events_.begin()->first <= now_) {
    // Taken off the list before it runs: an action may throw to end the run.
    Event event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    if (keyboard != nullptr) {
      for (const Key& key : event.keys) {
        keyboard->push(key);  // a full buffer drops the rest
      }
    }
    if (event.action) {
      event.action();
    }
  }
}

void Timeline::advanceTo(std::int64_t micros, Keyboard* keyboard) {
  runDue(keyboard);
  // Every event on the way runs at its own time.
  while (!events_.empty() && events_.begin()->first <= micros) {
    now_ = std::max(now_, events_.begin()->first);
    runDue(keyboard);
  }
  now_ = std::max(now_, micros);
  look(now_);
}

void Timeline::moveTo(std::int64_t micros) {
  now_ = std::max(now_, micros);
}

std::optional<std::int64_t> Timeline::nextKeyAt() const {
  for (const auto& [at, event] : events_) {
    if (!event.keys.empty()) {
      return at;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> Timeline::lastEventAt() const {
  if (events_.empty()) {
    return std::nullopt;
  }
  return events_.rbegin()->first;
}

std::optional<std::int64_t> Timeline::liveKeyMillis() const {
  const std::int64_t ms = floorMillis(now_);
  if (ms * kMicrosPerMilli <= lookedAt_) {
    return std::nullopt;
  }
  return ms;
}

std::optional<std::int64_t> Timeline::repeatedLookMillis() const {
  const std::int64_t ms = floorMillis(now_);
  if (lookedAt_ != now_ || ms * kMicrosPerMilli <= lookedBefore_) {
    return std::nullopt;
  }
  return ms;
}

std::int64_t Timeline::firstUnlookedMillis() const {
  return floorMillis(lookedAt_) + 1;
}

std::int64_t Timeline::keyWaitEndMillis(std::int64_t micros) const {
  // With now_ and lookedAt_ at 5000 and a key at 4800 this is max(5, 6) = 6, since millisecond 5
  // was already looked at.
  return std::max(ceilMillis(micros), floorMillis(std::max(now_, lookedAt_)) + 1);
}

}  // namespace vorlix
