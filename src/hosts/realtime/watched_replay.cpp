/*
 * Reads a replay's text, then checks its options line under the stricter script rules, and touches
 * `folder` last, so a replay with a bad line or option leaves the folder unchanged.
 */
#include "hosts/realtime/watched_replay.h"

#include <utility>
#include <variant>

namespace vorlix {

std::optional<std::string> prepareWatchedRun(std::string_view text, const std::string& folder,
                                             WatchedRun& run) {
  auto parsed = parseScript(text, LastLine::MayBeTorn);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    return error->message;
  }
  run.script = std::get<Script>(std::move(parsed));
  const auto options = parseRunnerOptions(run.script.options, false);
  if (const auto* message = std::get_if<std::string>(&options)) {
    return "script line 1: " + *message;
  }
  run.options = std::get<RunnerOptions>(options);
  // Without a scores line `folder` is left alone.
  if (run.script.scores) {
    return putStartingScores(*run.script.scores, folder);
  }
  return std::nullopt;
}

}  // namespace vorlix
