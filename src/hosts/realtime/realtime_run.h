#pragma once

// One run of the game in a window or a web page: its paced timeline, with the replay of it being
// written as it goes, or a replay being watched. The backend hands its clock calls to this.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flow/game.h"
#include "hosts/realtime/paced_clock.h"
#include "hosts/realtime/replay.h"
#include "hosts/script/script.h"

namespace vorlix {

class RealtimeRun {
 public:
  RealtimeRun(WallClock& wall, std::int64_t tickMicros) : clock_(wall, tickMicros) {}

  PacedClock& clock() { return clock_; }
  // A live run, written down by `recorder` (none: not written down).
  void record(std::unique_ptr<ReplayRecorder> recorder);
  // A replay watched: its keys come from `script`, and the player's keys do not reach the
  // game. The run is over (ReplayEnded) when its last key has been taken.
  void watch(const Script& script);
  // The player stops watching: the run is over (ReplayEnded) at the next look at the timeline.
  void stopWatching();
  // The game the run plays, looked at for the ends of games.
  void setGame(const Game* game) { game_ = game; }
  // Hears the replay's file each time a game of the run has ended and is written in it (the
  // shared table takes the run then).
  void onGameWritten(std::function<void(const std::string& path)> listener) {
    gameWritten_ = std::move(listener);
  }
  // The replay being written; none when the run is not written down.
  const ReplayRecorder* recorder() const { return recorder_.get(); }

  // The host's clock calls.
  std::int64_t nowMicros() const { return clock_.nowMicros(); }
  void pollInput(Keyboard& keyboard) { clock_.pollInput(keyboard); }
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard);
  void endTick(Keyboard* keyboard) { clock_.endTick(keyboard); }
  void scoresSaved(std::string_view failure);
  // The window closed or the program got a signal: the run goes on without pacing to the
  // point where a script with an `end` at the moment returned stops, and ends there
  // (ProgramEnd); its replay ends with that `end`.
  std::int64_t stop() { return clock_.stop(); }
  // The program ends: what the replay still holds back is written; a run cut short ends its
  // replay with an `end` at `endMillis`, or where stop() ended it (see ReplayRecorder::finish).
  void finish(std::optional<std::int64_t> endMillis = std::nullopt);

 private:
  PacedClock clock_;
  std::unique_ptr<ReplayRecorder> recorder_;
  const Game* game_ = nullptr;
  std::function<void(const std::string&)> gameWritten_;
};

}  // namespace vorlix
