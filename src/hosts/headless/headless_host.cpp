#include "hosts/headless/headless_host.h"

#include <iostream>
#include <utility>

namespace vorlix {

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}
HeadlessHost::HeadlessHost(Options options) : options_(options), timeline_(options.tickMicros) {}

void HeadlessHost::scheduleKeys(std::int64_t atMicros, KeyList keys) {
  timeline_.scheduleKeys(atMicros, std::move(keys));
}

void HeadlessHost::scoresSaved(std::string_view failure) {
  saveOutcomes_.emplace_back(failure);
  if (!failure.empty()) {
    std::cerr << scoresNotSavedLine(failure) << std::endl;
  }
}

void HeadlessHost::scheduleAction(std::int64_t atMicros, std::function<void()> action) {
  timeline_.scheduleAction(atMicros, std::move(action));
}

Keyboard* HeadlessHost::keyboard() {
  if (keyboard_ != nullptr) {
    return keyboard_;
  }
  return platform_ != nullptr ? &platform_->keyboard() : nullptr;
}

void HeadlessHost::pollInput(Keyboard& keyboard) {
  keyboard_ = &keyboard;
  timeline_.runDue(keyboard_);
}

void HeadlessHost::advanceTo(std::int64_t micros) {
  timeline_.advanceTo(micros, keyboard());
}

void HeadlessHost::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  keyboard_ = &keyboard;
  if (why != WaitReason::Key) {
    timeline_.advanceTo(untilMicros, keyboard_);
    return;
  }
  timeline_.runDue(keyboard_);
  if (!keyboard.empty()) {
    return;
  }
  // The clock goes to the next key press, or to the end of a limited wait.
  const std::optional<std::int64_t> nextKeyAt = timeline_.nextKeyAt();
  if (!nextKeyAt) {
    if (untilMicros >= 0) {
      timeline_.advanceTo(untilMicros, keyboard_);
      return;
    }
    // No key will ever come: the wait passes every event still to come, so each is taken at
    // its own time, and then the run is over.
    if (const std::optional<std::int64_t> last = timeline_.lastEventAt()) {
      timeline_.advanceTo(*last, keyboard_);
    }
    throw ScriptEnded{};
  }
  timeline_.advanceTo(untilMicros >= 0 && untilMicros < *nextKeyAt ? untilMicros : *nextKeyAt,
                      keyboard_);
}

void HeadlessHost::endTick() {
  timeline_.endTick(keyboard());
}

}  // namespace vorlix
