/*
 * Turns a command line and a script into one headless run of the game and an exit code. Options
 * and script are checked in full before the host, platform and game are built, so bad input stops
 * the run early. Script events are then queued on the host's timeline, and the game runs until it
 * returns or something throws. Exceptions are also how a script ends the run or reports a failed
 * snapshot: they leave the queued action and are turned into exit codes at the bottom.
 */
#include "runner/runner.h"

#include <utility>

#include "hosts/headless/headless_host.h"
#include "state/state_json.h"

namespace vorlix {

namespace {

// A type of its own lets runHeadless tell a failed snapshot from other run-time errors. It derives
// from std::runtime_error, so its handler must stand before the one for std::exception.
struct SnapshotFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void writeJson(const std::string& path, const Game& g) {
  try {
    // stateJson ends at the closing brace, so the final newline is added here.
    writeSnapshotFile(path, stateJson(g) + '\n');
  } catch (const std::runtime_error& e) {
    throw SnapshotFailed(e.what());
  }
}

// Puts every event of the script on the host's timeline.
void scheduleScript(const Script& script, HeadlessHost& host, Game& g) {
  for (const ScriptEvent& event : script.events) {
    // Script times are in milliseconds, the host's in microseconds: 1500 becomes 1500000.
    const std::int64_t at = event.timeMs * 1000;
    switch (event.action) {
      case ScriptEvent::Action::Keys:
        host.scheduleKeys(at, event.keys);
        break;
      case ScriptEvent::Action::Png:
        // The path is copied into the action because the script's events are freed before the run
        // starts; the game is held by reference and must still exist when the action fires.
        host.scheduleAction(at, [&g, path = event.path.str()] {
          try {
            writePng(path, g.platform.screen());
          } catch (const std::runtime_error& e) {
            throw SnapshotFailed(e.what());
          }
        });
        break;
      case ScriptEvent::Action::Json:
        host.scheduleAction(at, [&g, path = event.path.str()] { writeJson(path, g); });
        break;
      case ScriptEvent::Action::End:
        host.scheduleAction(at, [] { throw ScriptEnded{}; });
        break;
    }
  }
}

}  // namespace

int runHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseRunnerOptions(args);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    err << "vorlix-headless: " << *message << '\n';
    return 2;
  }
  if (std::get<RunnerOptions>(parsed).help) {
    out << kRunnerHelp;
    return 0;
  }
  if (std::get<RunnerOptions>(parsed).version) {
    out << runnerVersion() << '\n';
    return 0;
  }
  std::string text;
  if (auto problem = readScriptFile(std::get<RunnerOptions>(parsed).scriptPath, text)) {
    err << "vorlix-headless: " << *problem << '\n';
    return 2;
  }
  auto script = parseScript(text, LastLine::MayBeTorn);
  if (const auto* error = std::get_if<ScriptError>(&script)) {
    err << "vorlix-headless: " << error->message << '\n';
    return 2;
  }
  std::string().swap(text);  // the events hold all they need of it
  Script& events = std::get<Script>(script);
  // Zero means no torn line. A torn one is only noted, and the run goes on.
  if (events.tornLine != 0) {
    err << "vorlix-headless: " << tornLineNote(events.tornLine) << '\n';
  }
  // The script's own options stand before the command line's, so the command line wins.
  if (!events.options.empty()) {
    // Parsed alone first, so that a mistake in them is blamed on the script and not on the command
    // line.
    const auto own = parseRunnerOptions(events.options, false);
    if (const auto* message = std::get_if<std::string>(&own)) {
      err << "vorlix-headless: script line 1: " << *message << '\n';
      return 2;
    }
    std::vector<std::string> both = events.options;
    both.insert(both.end(), args.begin(), args.end());
    parsed = parseRunnerOptions(both);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
      err << "vorlix-headless: " << *message << '\n';
      return 2;
    }
  }
  const RunnerOptions options = std::get<RunnerOptions>(std::move(parsed));
  // Done before the platform is built on the same directory; a failure here gives 1, not the 2 of
  // bad input.
  if (events.scores) {
    if (const std::optional<std::string> problem =
            putStartingScores(*events.scores, options.directory)) {
      err << "vorlix-headless: " << *problem << '\n';
      return 1;
    }
  }

  HeadlessHost::Options hostOptions;
  hostOptions.startSecondOfDay = options.startSecondOfDay;
  hostOptions.tickMicros = options.tickMs * 1000;
  HeadlessHost host(hostOptions);
  Platform platform(host, options.directory);
  if (options.modelByte) {
    platform.setModelByte(*options.modelByte);
  }
  Game g(platform);
  g.aids.startLevel = static_cast<i16>(options.startLevel);

  scheduleScript(events, host, g);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<ScriptEvent>().swap(events.events);  // now on the host's timeline

  try {
    runProgram(g);
  } catch (const ProgramEnd&) {
    return 0;
  } catch (const ScriptEnded&) {
    return 0;
  } catch (const SnapshotFailed& e) {
    err << "vorlix-headless: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return 1;
  }
  // A plain return from the program counts as success, like ProgramEnd.
  return 0;
}

}  // namespace vorlix
