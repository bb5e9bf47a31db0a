/*
 * Keeps scripted key presses and actions in one queue ordered by time and hands them over as
 * virtual time passes. Scheduling inserts events, runDue takes those due by now, and advanceTo
 * steps the clock from event to event, calling runDue at each. The times of the last two distinct
 * looks are kept as well, and the millisecond queries compare against them so that a key's
 * whole-millisecond time leads back to the look that took it.
 */
#include "hosts/timeline/timeline.h"

#include <algorithm>
#include <utility>

namespace vorlix {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;

// Division truncates towards zero, so negative times are rounded down by hand: -1 gives -((1 +
// 999) / 1000) = -1, not 0. The starting lookedAt_ of -1 relies on this.
std::int64_t floorMillis(std::int64_t micros) {
  return micros >= 0 ? micros / kMicrosPerMilli
                     : -((-micros + kMicrosPerMilli - 1) / kMicrosPerMilli);
}

std::int64_t ceilMillis(std::int64_t micros) {
  return -floorMillis(-micros);
}

}  // namespace

void Timeline::schedule(Event event) {
  // After any event already at that time; a script's events come in order, at the end.
  auto at = events_.end();
  if (!events_.empty() && events_.back().at > event.at) {
    at = std::upper_bound(events_.begin(), events_.end(), event.at,
                          [](std::int64_t t, const Event& e) { return t < e.at; });
  }
  events_.insert(at, std::move(event));
}

void Timeline::scheduleKeys(std::int64_t atMicros, KeyList keys) {
  schedule(Event{atMicros, std::move(keys), 0});
}

void Timeline::scheduleAction(std::int64_t atMicros, std::function<void()> action) {
  actions_.push_back(std::move(action));
  schedule(Event{atMicros, {}, static_cast<std::uint32_t>(actions_.size())});
}

void Timeline::look(std::int64_t at) {
  // A repeated look at the same time changes nothing, so lookedBefore_ stays strictly earlier than
  // lookedAt_ once a look has been made.
  if (at > lookedAt_) {
    lookedBefore_ = lookedAt_;
    lookedAt_ = at;
  }
}

void Timeline::runDue(Keyboard* keyboard) {
  look(now_);
  while (!events_.empty() && events_.front().at <= now_) {
    // Taken off the list before it runs: an action may throw to end the run.
    const Event event = std::move(events_.front());
    events_.pop_front();
    if (keyboard != nullptr) {
      for (const Key& key : event.keys) {
        keyboard->push(key);  // a full buffer drops the rest
      }
    }
    if (event.action != 0) {
      const std::function<void()> action = std::move(actions_[event.action - 1]);
      // The slot is emptied, not erased, because later events hold positions in actions_. Doing so
      // before the call means a throwing action is spent too.
      actions_[event.action - 1] = nullptr;
      if (action) {
        action();
      }
    }
  }
}

void Timeline::advanceTo(std::int64_t micros, Keyboard* keyboard) {
  runDue(keyboard);
  // Every event on the way runs at its own time.
  while (!events_.empty() && events_.front().at <= micros) {
    now_ = std::max(now_, events_.front().at);
    runDue(keyboard);
  }
  now_ = std::max(now_, micros);
  look(now_);
}

void Timeline::moveTo(std::int64_t micros) {
  now_ = std::max(now_, micros);
}

std::optional<std::int64_t> Timeline::nextKeyAt() const {
  for (const Event& event : events_) {
    if (!event.keys.empty()) {
      return event.at;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> Timeline::lastEventAt() const {
  if (events_.empty()) {
    return std::nullopt;
  }
  return events_.back().at;
}

std::optional<std::int64_t> Timeline::liveKeyMillis() const {
  const std::int64_t ms = floorMillis(now_);
  // With now_ at 5300, the candidate is 5 ms: given if the last look was at 4900, refused if it
  // was at 5000.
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
  // For a key at 7200 with the clock at 9500, this is max(8, 9 + 1) = 10 ms.
  return std::max(ceilMillis(micros), floorMillis(std::max(now_, lookedAt_)) + 1);
}

}  // namespace vorlix
