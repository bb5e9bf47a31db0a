#include "hosts/sdl/sdl_time.h"

#include <SDL.h>

#include <algorithm>

#include "hosts/realtime/replay.h"

namespace vorlix {

namespace {

// Longest single sleep, at a prompt where nothing changes by itself.
constexpr std::int64_t kLongestSleepMicros = 1'000'000;
// With a gamepad attached SDL must look at it itself; the program then naps in short steps.
constexpr std::int64_t kPadNapMicros = 8000;
// Sleeps no longer than a tick (and a little) do not look at the window meanwhile.
constexpr std::int64_t kBlindSleepMicros = 60000;

}  // namespace

SdlClock::SdlClock() : start_(std::chrono::steady_clock::now()), startLocal_(localNow()) {
  startSecondOfDay_ = secondOfDay(startLocal_);
}

std::int64_t SdlClock::steadyMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void SdlClock::sleep(std::int64_t steadyUntil) const {
  // Without a moment to wake at (a prompt with nothing on the screen that changes by itself)
  // an event wakes the program: a key, the window, a signal turned into a close. The signal's
  // event comes from another thread, whose wake-up SDL does not always deliver: a long sleep
  // ends after a second all the same.
  std::int64_t micros = kLongestSleepMicros;
  if (steadyUntil >= 0) {
    micros = std::clamp<std::int64_t>(steadyUntil - steadyMicros(), 0, micros);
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

void SdlClock::idleUntil(std::int64_t untilMicros) {
  // While paused the wall clock stands still: the window only waits for the player.
  std::int64_t steadyUntil = -1;
  if (untilMicros >= 0 && !pause_.paused()) {
    steadyUntil = steadyMicros() + std::max<std::int64_t>(0, untilMicros - wallMicros());
  }
  if (chores_ != nullptr) {
    if (const std::optional<std::int64_t> change = chores_->nextChange()) {
      steadyUntil = steadyUntil < 0 ? *change : std::min(steadyUntil, *change);
    }
  }
  if (steadyUntil >= 0 && steadyUntil - steadyMicros() <= kBlindSleepMicros) {
    // A short sleep, as between two ticks: the window's events wait for its end, when keys
    // enter the game anyway. Every look at the window is a round of calls to the display.
    SDL_Delay(static_cast<Uint32>((std::max<std::int64_t>(0, steadyUntil - steadyMicros()) + 999) /
                                  1000));
  } else {
    if (chores_ != nullptr) {
      chores_->takeEvents();
      chores_->showIfNeeded();
    }
    sleep(steadyUntil);
  }
  if (chores_ != nullptr) {
    chores_->takeEvents();
    chores_->showIfNeeded();
  }
}

}  // namespace vorlix
