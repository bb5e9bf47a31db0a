#include "hosts/headless/headless_host.h"

#include <iostream>
#include <utility>

namespace vorlix {

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}
HeadlessHost::HeadlessHost(Options options) : options_(options) {}

void HeadlessHost::scheduleKeys(std::int64_t atMicros, std::vector<Key> keys) {
  Event event;
  event.keys = std::move(keys);
  events_.emplace(atMicros, std::move(event));  // after any event already at that time
}

void HeadlessHost::scoresSaved(std::string_view failure) {
  saveOutcomes_.emplace_back(failure);
  if (!failure.empty()) {
    std::cerr << scoresNotSavedLine(failure) << std::endl;
  }
}

void HeadlessHost::scheduleAction(std::int64_t atMicros, std::function<void()> action) {
  Event event;
  event.action = std::move(action);
  events_.emplace(atMicros, std::move(event));
}

void HeadlessHost::runDueEvents() {
  while (!events_.empty() && events_.begin()->first <= now_) {
    // Taken off the list before it runs: an action may throw to end the run.
    Event event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    Keyboard* keyboard = keyboard_ != nullptr   ? keyboard_
                         : platform_ != nullptr ? &platform_->keyboard()
                                                : nullptr;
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

bool HeadlessHost::hasKeyEvents() const {
  for (const auto& [at, event] : events_) {
    if (!event.keys.empty()) {
      return true;
    }
  }
  return false;
}

void HeadlessHost::pollInput(Keyboard& keyboard) {
  keyboard_ = &keyboard;
  runDueEvents();
}

void HeadlessHost::advanceTo(std::int64_t micros) {
  runDueEvents();
  // Every event on the way runs at its own time.
  while (!events_.empty() && events_.begin()->first <= micros) {
    if (events_.begin()->first > now_) {
      now_ = events_.begin()->first;
    }
    runDueEvents();
  }
  if (micros > now_) {
    now_ = micros;
  }
}

void HeadlessHost::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  keyboard_ = &keyboard;
  if (why != WaitReason::Key) {
    advanceTo(untilMicros);
    return;
  }
  runDueEvents();
  if (!keyboard.empty()) {
    return;
  }
  // The clock goes to the next key press, or to the end of a limited wait.
  std::int64_t nextKeyAt = -1;
  for (const auto& [at, event] : events_) {
    if (!event.keys.empty()) {
      nextKeyAt = at;
      break;
    }
  }
  if (nextKeyAt < 0) {
    if (untilMicros >= 0) {
      advanceTo(untilMicros);
      return;
    }
    // No key will ever come: the wait passes every event still to come, so each is taken at
    // its own time, and then the run is over.
    if (!events_.empty()) {
      advanceTo(events_.rbegin()->first);
    }
    throw ScriptEnded{};
  }
  advanceTo(untilMicros >= 0 && untilMicros < nextKeyAt ? untilMicros : nextKeyAt);
}

// A tick takes its time as a whole: what falls due within it is seen at its end.
void HeadlessHost::endTick() {
  now_ += options_.tickMicros;
  runDueEvents();
}

}  // namespace vorlix
