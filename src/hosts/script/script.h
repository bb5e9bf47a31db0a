#pragma once

// The scripts that drive a run: timed key presses, snapshots and the end of the run, with the
// options and the high-score table a run starts from. vorlix-headless follows them, and the
// window writes every run it plays as one (its replay).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/key_list.h"

namespace vorlix {

// The file a snapshot goes to. Few events have one: it is kept apart, and an event without
// one pays only for the pointer.
class SnapshotPath {
 public:
  SnapshotPath() = default;
  SnapshotPath(std::string_view path)  // given as the text it holds
      : text_(path.empty() ? nullptr : std::make_unique<std::string>(path)) {}
  SnapshotPath(const SnapshotPath& other) : SnapshotPath(other.view()) {}
  SnapshotPath& operator=(const SnapshotPath& other) {
    text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
    return *this;
  }
  SnapshotPath(SnapshotPath&&) noexcept = default;
  SnapshotPath& operator=(SnapshotPath&&) noexcept = default;
  ~SnapshotPath() = default;

  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  std::string str() const { return std::string(view()); }
  bool empty() const { return !text_; }
  friend bool operator==(const SnapshotPath& a, std::string_view b) { return a.view() == b; }

 private:
  std::unique_ptr<std::string> text_;
};

// One line of a script: at `timeMs` virtual milliseconds, keys go into the keyboard, a
// snapshot is taken or the run ends.
// A script holds millions of them: the keys are kept in place, and the fields packed.
struct ScriptEvent {
  enum class Action : std::uint8_t { Keys, Png, Json, End };
  std::int64_t timeMs = 0;
  KeyList keys;       // Keys
  SnapshotPath path;  // Png, Json
  int line = 0;       // where it stands in the script, counting from 1
  Action action = Action::Keys;
};

// What the high-score file holds when a run starts (a `scores` line at time 0).
struct StartingScores {
  bool absent = false;  // there is no file
  std::string bytes;    // otherwise, exactly these bytes
  friend bool operator==(const StartingScores&, const StartingScores&) = default;
};

struct Script {
  // The words of a first line "# options: ...": options as on the command line.
  std::vector<std::string> options;
  std::optional<StartingScores> scores;
  std::vector<ScriptEvent> events;
  // The last line, when it has no line end and does not read as a line, the script is a replay
  // (it has a `scores` line) and was read as LastLine::MayBeTorn: cut off where the writing
  // stopped (a full disk, a kill), so the script ends before it. 0 when there is none.
  int tornLine = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Reads the script file at `path` into `text`, whole but never beyond a bound: a replay of a
// long session is a few hundred kilobytes, and an endless file (a device, a pipe that never
// ends) must not eat the memory. The message when it cannot be read.
std::optional<std::string> readScriptFile(const std::string& path, std::string& text);

// What a last line with no line end that does not read as a line is taken for.
enum class LastLine {
  Checked,    // a bad line like any other
  MayBeTorn,  // in a replay, cut off where the writing stopped: the script ends before it
};

// Reads a whole script. The first bad line makes it an error naming that line. A last line with
// no line end that reads is read as any other.
std::variant<Script, ScriptError> parseScript(std::string_view text,
                                              LastLine last = LastLine::Checked);

// What a run tells of a script's torn last line (Script::tornLine).
std::string tornLineNote(int line);

// Puts VORLIX.HS in `directory` as a script's `scores` line says it was at the start (none:
// the file is removed); the message when it cannot.
std::optional<std::string> putStartingScores(const StartingScores& scores,
                                             const std::string& directory);

// The key a script names ("Up", "Enter", "F3", "KP7", "a", ...), if it names one.
std::optional<Key> keyNamed(std::string_view name);
// The name a script gives a key; empty for a key no name stands for.
std::string keyName(const Key& key);

// Lines as a script holds them, each ended by a line feed.
std::string optionsLine(const std::vector<std::string>& options);
std::string scoresLine(const StartingScores& scores);
std::string keyLine(std::int64_t timeMs, const std::vector<Key>& keys);
std::string endLine(std::int64_t timeMs);

}  // namespace vorlix
