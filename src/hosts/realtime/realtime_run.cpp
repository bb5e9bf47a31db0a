/*
 * Ties the paced clock to the replay. In a live run the clock's entered keys go to the recorder;
 * in a watched one the script's keys and ends are put on the timeline beforehand, and an end
 * leaves the run by throwing ReplayEnded.
 */
#include "hosts/realtime/realtime_run.h"

#include <utility>

namespace vorlix {

void RealtimeRun::record(std::unique_ptr<ReplayRecorder> recorder) {
  recorder_ = std::move(recorder);
  clock_.setReplaying(false);
  if (recorder_) {
    clock_.onKeysEntered([this](std::int64_t millis, const std::vector<Key>& keys) {
      recorder_->keysEntered(millis, keys);
    });
  }
}

void RealtimeRun::watch(const Script& script) {
  recorder_.reset();
  clock_.setReplaying(true);
  for (const ScriptEvent& event : script.events) {
    // Script times are milliseconds and the timeline's are microseconds: an event at 1500 is
    // scheduled at 1500000.
    const std::int64_t at = event.timeMs * 1000;
    if (event.action == ScriptEvent::Action::Keys) {
      clock_.timeline().scheduleKeys(at, event.keys);
    } else if (event.action == ScriptEvent::Action::End) {
      clock_.timeline().scheduleAction(at, [] { throw ReplayEnded{}; });
    }
  }
}

void RealtimeRun::stopWatching() {
  clock_.timeline().scheduleAction(clock_.nowMicros(), [] { throw ReplayEnded{}; });
}

void RealtimeRun::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  // Done before the clock waits, so an ended game is in the file and announced while the player is
  // still thinking.
  if (why == WaitReason::Key && recorder_ && game_ != nullptr &&
      recorder_->noticeGame(*game_, clock_.nowMicros() / 1000) && gameWritten_) {
    gameWritten_(recorder_->path());
  }
  clock_.waitUntil(why, untilMicros, keyboard);
}

void RealtimeRun::scoresSaved(std::string_view /*failure*/) {
  // Saved or not, the game was a personal high: the run is kept.
  if (recorder_) {
    recorder_->personalHigh();
  }
}

void RealtimeRun::finish(std::optional<std::int64_t> endMillis) {
  if (recorder_) {
    recorder_->finish(endMillis ? endMillis : clock_.stoppedAt());
  }
}

}  // namespace vorlix
