#pragma once

// vorlix-headless: runs the whole program on the headless backend from a script of timed key
// presses and snapshots, so the same inputs always give the same screens, states and files.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "flow/game.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace vorlix {

// One line of a script: at `timeMs` virtual milliseconds, keys go into the keyboard, a
// snapshot is taken or the run ends.
struct ScriptEvent {
  enum class Action { Keys, Png, Json, End };
  std::int64_t timeMs = 0;
  Action action = Action::Keys;
  std::vector<Key> keys;  // Keys
  std::string path;       // Png, Json
  int line = 0;           // where it stands in the script, counting from 1
};

struct Script {
  std::vector<ScriptEvent> events;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Reads a whole script. The first bad line makes it an error naming that line.
std::variant<Script, ScriptError> parseScript(std::string_view text);

// The key a script names ("Up", "Enter", "F3", "KP7", "a", ...), if it names one.
std::optional<Key> keyNamed(std::string_view name);

// The state of the game as the JSON snapshot shows it, in a fixed order of fields.
nlohmann::ordered_json stateJson(const Game& g);

// The screen as the player sees it, one PNG pixel per screen pixel. Throws std::runtime_error
// when the file cannot be written.
void writePng(const std::string& path, const Screen& screen);

// What the command line asks for.
struct RunnerOptions {
  int startSecondOfDay = 12 * 3600;
  std::int64_t tickMs = kTickMicros / 1000;
  int startLevel = 1;
  std::optional<int> modelByte;
  std::string directory;  // empty: the current directory
  std::string scriptPath;
};

// The options, or the message for a bad command line.
std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args);

// The whole run: 0 when the script ends or the program quits, 2 for a bad command line or
// script (nothing run), 1 when the program stops with a run-time error. Messages go to `err`.
int runHeadless(const std::vector<std::string>& args, std::ostream& err);

}  // namespace vorlix
