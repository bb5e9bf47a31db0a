#pragma once

// The pace of play in the window: one tick every tick period, on a schedule of deadlines, so
// the ticks neither drift nor race. A tick that runs late is followed at once by the next one,
// and the schedule goes on from there: no burst of ticks to catch up.

#include <cstdint>

namespace vorlix {

class TickSchedule {
 public:
  explicit TickSchedule(std::int64_t periodMicros) : period_(periodMicros) {}

  // Play goes on after a wait for a key or the clock: the tick now running started at `now`.
  void restart(std::int64_t nowMicros) {
    tickStart_ = nowMicros;
    started_ = true;
  }

  // A tick ends at `nowMicros`; returns when the next one is due to start.
  std::int64_t endTick(std::int64_t nowMicros) {
    if (!started_) {
      restart(nowMicros);
    }
    std::int64_t due = tickStart_ + period_;
    if (due < nowMicros) {
      due = nowMicros;
    }
    tickStart_ = due;
    return due;
  }

  std::int64_t periodMicros() const { return period_; }

 private:
  std::int64_t period_;
  std::int64_t tickStart_ = 0;
  bool started_ = false;
};

}  // namespace vorlix
