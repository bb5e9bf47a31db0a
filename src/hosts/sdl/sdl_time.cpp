#include "hosts/sdl/sdl_time.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>

namespace vorlix {

namespace {

// Longest single sleep: the program looks at its window at least this often.
constexpr std::int64_t kLongestSleepMicros = 250000;
// With a gamepad attached SDL must look at it itself; the program then naps in short steps.
constexpr std::int64_t kPadNapMicros = 8000;

int localSecondOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

SdlClock::SdlClock()
    : start_(std::chrono::steady_clock::now()), startSecondOfDay_(localSecondOfDay()) {}

std::int64_t SdlClock::nowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void SdlClock::sleep(std::int64_t untilMicros) const {
  std::int64_t micros = kLongestSleepMicros;
  if (untilMicros >= 0) {
    micros = std::clamp<std::int64_t>(untilMicros - nowMicros(), 0, micros);
  }
  if (micros <= 0) {
    return;
  }
  if (SDL_NumJoysticks() > 0) {
    // SDL watches gamepads by looking at them often; a short nap keeps the program idle.
    SDL_Delay(static_cast<Uint32>((std::min(micros, kPadNapMicros) + 999) / 1000));
    return;
  }
  SDL_WaitEventTimeout(nullptr, static_cast<int>((micros + 999) / 1000));
}

void SdlClock::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard,
                         Chores& chores) {
  chores.takeEvents(&keyboard);
  if (why == WaitReason::Key && !keyboard.empty()) {
    return;
  }
  chores.showIfNeeded();
  if (why == WaitReason::Key && untilMicros >= 0 && nowMicros() >= untilMicros) {
    return;
  }
  sleep(untilMicros);
  chores.takeEvents(&keyboard);
  chores.showIfNeeded();
  // Waiting for a key or for the clock breaks the run of ticks; play starts afresh after it.
  if (why != WaitReason::Sound) {
    ticks_.restart(nowMicros());
  }
}

void SdlClock::endTick(Keyboard* keyboard, Chores& chores) {
  chores.takeEvents(keyboard);
  chores.show();
  const std::int64_t due = ticks_.endTick(nowMicros());
  while (nowMicros() < due) {
    sleep(due);
    chores.takeEvents(keyboard);
    chores.showIfAsked();
  }
}

}  // namespace vorlix
