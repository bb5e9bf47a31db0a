#pragma once

// The scripts of vorlix-headless: timed key presses, snapshots and the end of a run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keyboard.h"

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

}  // namespace vorlix
