/*
 * Measures play as wall time less the start and the pauses, and paces the game by sleeping between
 * rounds of the page's chores. A wait for a key makes one short look per call, so its caller has
 * to ask again, while endTick loops until the tick is due.
 */
#include "hosts/web/page_clock.h"

#include <algorithm>

namespace vorlix {

std::int64_t PageClock::nowMicros() const {
  const std::int64_t end = paused_ ? pausedAt_ : wall_.micros();
  return end - start_ - pausedTotal_;
}

void PageClock::pause() {
  if (!paused_) {
    pausedAt_ = wall_.micros();
    paused_ = true;
  }
}

void PageClock::resume() {
  if (paused_) {
    pausedTotal_ += wall_.micros() - pausedAt_;
    paused_ = false;
  }
}

void PageClock::sleepTowards(std::int64_t untilMicros) {
  std::int64_t micros = kKeyLookMicros;
  if (paused_) {
    micros = kPausedLookMicros;
  } else if (untilMicros >= 0) {
    micros = std::max<std::int64_t>(0, untilMicros - nowMicros());
  }
  wall_.sleep(micros);
}

void PageClock::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard,
                          Chores& chores) {
  if (why == WaitReason::Key) {
    inPlay_ = false;
  }
  chores.takeEvents(&keyboard);
  if (why == WaitReason::Key && !keyboard.empty()) {
    return;
  }
  chores.show();
  if (why == WaitReason::Key && untilMicros >= 0 && nowMicros() >= untilMicros) {
    return;
  }
  // A key wait passes -1 and sleeps a whole look, so it can overrun untilMicros by up to about 16
  // ms.
  sleepTowards(why == WaitReason::Key ? -1 : untilMicros);
  chores.takeEvents(&keyboard);
  chores.show();
  // Waiting for a key or for the clock breaks the run of ticks; play starts afresh after it.
  if (why != WaitReason::Sound) {
    ticks_.restart(nowMicros());
  }
}

void PageClock::endTick(Keyboard* keyboard, Chores& chores) {
  inPlay_ = true;
  chores.takeEvents(keyboard);
  const std::int64_t due = ticks_.endTick(nowMicros());
  // If the game is paused during a sleep, nowMicros stands still, so this keeps looping in 100 ms
  // looks until play resumes and reaches `due`.
  while (nowMicros() < due) {
    sleepTowards(due);
    chores.takeEvents(keyboard);
  }
  chores.show();
}

}  // namespace vorlix
