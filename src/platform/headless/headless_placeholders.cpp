/*
 * Scheduled keys and actions are dropped, and polling, waiting and ending a tick return at once
 * with no effect; only the constructor's options are kept.
 */
#include "platform/headless/headless_host.h"

namespace vorlix {

// not yet built: the headless backend
HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}
HeadlessHost::HeadlessHost(Options options) : options_(options) {}
void HeadlessHost::scheduleKeys(std::int64_t, std::vector<Key>) {}
void HeadlessHost::scheduleAction(std::int64_t, std::function<void()>) {}
void HeadlessHost::pollInput(Keyboard&) {}
void HeadlessHost::waitUntil(WaitReason, std::int64_t, Keyboard&) {}
void HeadlessHost::endTick() {}
void HeadlessHost::advanceTo(std::int64_t) {}

}  // namespace vorlix
