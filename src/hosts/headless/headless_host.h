#pragma once

// The headless backend: no window, no audio device, no real time. The clock is virtual and
// moves only as the game's own work moves it; keys come from scheduled events.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/timeline/timeline.h"
#include "platform/platform.h"

namespace vorlix {

// Thrown when the game waits for a key and no key event is left: the run is over.
struct ScriptEnded {};

class HeadlessHost : public Host {
 public:
  struct Options {
    int startSecondOfDay = 12 * 3600;  // 12:00:00
    std::int64_t tickMicros = kTickMicros;
  };

  HeadlessHost();
  explicit HeadlessHost(Options options);

  // Key presses that arrive at `atMicros` (put into the keyboard buffer, in order, at the first
  // read of the keyboard or passage of the clock at or after that time).
  void scheduleKeys(std::int64_t atMicros, KeyList keys);
  // An action run at the first moment the clock has reached `atMicros` (at the end of the tick
  // that reaches it, inside a wait that passes it, or at a keyboard read). Used for snapshots
  // and for the script's end (an action may throw).
  void scheduleAction(std::int64_t atMicros, std::function<void()> action);

  // Host
  std::int64_t nowMicros() override { return timeline_.now(); }
  int startSecondOfDay() override { return options_.startSecondOfDay; }
  void pollInput(Keyboard& keyboard) override;
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override;
  void endTick() override;
  // A save that failed is told on standard error, as the window tells it.
  void scoresSaved(std::string_view failure) override;

  // Moves the clock forward (running every event passed on the way). For tests.
  void advanceTo(std::int64_t micros);
  std::int64_t tickMicros() const { return options_.tickMicros; }
  // Every save of the high-score table so far, in order: "" when it was saved, else why not.
  const std::vector<std::string>& saveOutcomes() const { return saveOutcomes_; }

 private:
  // The keyboard events go into: the one the game last read, else the platform's.
  Keyboard* keyboard();

  Options options_;
  Timeline timeline_;
  Keyboard* keyboard_ = nullptr;
  std::vector<std::string> saveOutcomes_;
};

}  // namespace vorlix
