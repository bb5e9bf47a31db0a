/*
 * Translates between script text and Script values, both ways, and carries out a script's file
 * work. parseScript gives the text to a ScriptReader, which takes it line by line: readEvent reads
 * the time and the action word, then the arguments are read as that action needs. The position,
 * line number, latest time and growing Script carry over from line to line, so a reader serves for
 * one read. The line writers use the same key table and options mark as the reader, and
 * putStartingScores turns a parsed table into a file.
 */
#include "hosts/script/script.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "hosts/script/text.h"
#include "platform/file_names.h"
#include "platform/posix_io.h"

namespace vorlix {

namespace {

constexpr std::int64_t kLongestScriptMs = 1'000'000'000'000;  // some 31 years
constexpr std::string_view kOptionsMark = "# options:";

struct Named {
  std::string_view name;
  Key key;
};
// Searched both ways: by name in keyNamed, by key in keyName. Keys that give a character hold it
// with scan code 0, the others hold character 0 and a scan code. Space has a name because a blank
// separates words on a key line.
constexpr std::array<Named, 15> kNames = {{
    {"Up", {0, scan::kUp}},
    {"Down", {0, scan::kDown}},
    {"Left", {0, scan::kLeft}},
    {"Right", {0, scan::kRight}},
    {"Home", {0, scan::kHome}},
    {"End", {0, scan::kEnd}},
    {"PgUp", {0, scan::kPgUp}},
    {"PgDn", {0, scan::kPgDn}},
    {"Ins", {0, scan::kIns}},
    {"Del", {0, scan::kDel}},
    {"Enter", {'\r', 0}},
    {"Space", {' ', 0}},
    {"Esc", {27, 0}},
    {"Backspace", {8, 0}},
    {"Tab", {'\t', 0}},
}};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// A relative path with no ".." among its parts.
bool staysInside(std::string_view path) {
  // The path must not be empty, since front() reads its first character; readEvent turns empty
  // paths down first.
  if (path.front() == '/') {
    return false;
  }
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    // Whole parts are compared: a/../b is refused, a..b/c passes.
    if (path.substr(0, slash) == "..") {
      return false;
    }
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  return true;
}

// Reads the script line by line; each action's arguments by a routine of its own.
class ScriptReader {
 public:
  ScriptReader(std::string_view text, LastLine last) : text_(text), last_(last) {}

  std::variant<Script, ScriptError> read() {
    script_.events.reserve(eventLinesAtMost());
    while (pos_ < text_.size()) {
      std::string_view line = nextLine();
      // Just the first line counts, with the mark at its very start; elsewhere the same text is a
      // comment like any line that begins with #. The words are stored unchecked, for
      // parseRunnerOptions to judge.
      if (lineNumber_ == 1 && line.starts_with(kOptionsMark)) {
        std::string_view rest = line.substr(kOptionsMark.size());
        for (std::string_view word = nextWord(rest); !word.empty(); word = nextWord(rest)) {
          script_.options.emplace_back(word);
        }
        continue;
      }
      std::string_view rest = line;
      while (!rest.empty() && isBlank(rest.front())) {
        rest.remove_prefix(1);
      }
      if (rest.empty() || rest.front() == '#') {
        continue;
      }
      if (std::optional<std::string> error = readEvent(rest)) {
        // nextLine leaves pos_ one past the end when the last line had no line feed: "0 end" has 5
        // bytes and leaves 6, while with its line feed it has 6 and leaves 6.
        if (last_ == LastLine::MayBeTorn && pos_ > text_.size() && script_.scores) {
          // The last line of a replay (a script that carries its starting table), with no
          // line end: the writing stopped in the middle of it. A script written by hand keeps
          // its bad last line as an error.
          script_.tornLine = lineNumber_;
          break;
        }
        return ScriptError{lineNumber_,
                           "script line " + std::to_string(lineNumber_) + ": " + *error};
      }
    }
    return std::move(script_);
  }

 private:
  // As many events as the script can hold: its lines that are neither blank nor comments. The
  // room for them is taken at once, so that it is never taken twice while the events move.
  std::size_t eventLinesAtMost() const {
    // The first character that is not blank decides for its line. A scores line is counted though
    // it adds no event, hence at most.
    std::size_t lines = 0;
    bool lineStart = true;
    for (const char c : text_) {
      if (lineStart && !isBlank(c)) {
        lines += c != '\n' && c != '\r' && c != '#' ? 1 : 0;
        lineStart = false;
      }
      if (c == '\n') {
        lineStart = true;
      }
    }
    return lines;
  }

  std::string_view nextLine() {
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
      end = text_.size();
    }
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNumber_;
    // Lines that end in CR LF read the same as those with a bare LF.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    return line;
  }

  // One event; the message when the line is bad.
  std::optional<std::string> readEvent(std::string_view rest) {
    ScriptEvent event;
    event.line = lineNumber_;
    // nextWord moves `rest` past the word it returns, so each step goes on where the one before
    // stopped.
    const std::string_view timeWord = nextWord(rest);
    const std::optional<std::int64_t> time = wholeNumber(timeWord, kLongestScriptMs);
    if (!time) {
      return shownText(timeWord) + " is not a time in whole milliseconds";
    }
    // Equal times are allowed, and such events keep the order of their lines.
    if (*time < lastTime_) {
      return "time " + std::to_string(*time) + " comes before the time of an earlier line (" +
             std::to_string(lastTime_) + ")";
    }
    lastTime_ = *time;
    event.timeMs = *time;
    const std::string_view action = nextWord(rest);
    std::optional<std::string> error;
    if (action == "key") {
      error = readKeys(rest, event);
    } else if (action == "text") {
      error = readText(rest, event);
    } else if (action == "png" || action == "json") {
      event.action = action == "png" ? ScriptEvent::Action::Png : ScriptEvent::Action::Json;
      const std::string_view path = trimmed(rest);
      event.path = path;
      if (path.empty()) {
        error = std::string(action) + " needs a file path";
      } else if (!staysInside(path)) {
        // A script or a replay from someone else writes nowhere but below the folder it is
        // run from.
        error = std::string(action) + " path " + shownText(path) +
                " must be relative and stay inside the folder the run started in (no /, no ..)";
      }
    } else if (action == "end") {
      event.action = ScriptEvent::Action::End;
      if (!trimmed(rest).empty()) {
        error = "end takes no arguments";
      }
    } else if (action == "scores") {
      return readScores(rest, event.timeMs);
    } else if (action.empty()) {
      error = "an action (key, text, png, json, end or scores) must follow the time";
    } else {
      error = shownText(action) + " is not an action (key, text, png, json, end, scores)";
    }
    if (!error) {
      script_.events.push_back(std::move(event));
    }
    return error;
  }

  static std::optional<std::string> readKeys(std::string_view rest, ScriptEvent& event) {
    event.action = ScriptEvent::Action::Keys;
    for (std::string_view name = nextWord(rest); !name.empty(); name = nextWord(rest)) {
      const std::optional<Key> key = keyNamed(name);
      if (!key) {
        return shownText(name) + " is not a key name";
      }
      event.keys.push_back(*key);
    }
    if (event.keys.empty()) {
      return "key needs at least one key name";
    }
    return std::nullopt;
  }

  static std::optional<std::string> readText(std::string_view rest, ScriptEvent& event) {
    // Typed text is a Keys event too, one key a character; with nothing after the word the event
    // has no keys, which, unlike on a key line, is accepted.
    event.action = ScriptEvent::Action::Keys;
    if (!rest.empty()) {
      rest.remove_prefix(1);  // the one blank after the word
    }
    for (const char c : rest) {
      // Where char is signed, bytes from 128 up are negative and fail the first comparison; where
      // it is unsigned, they fail the second. A tab passes and becomes the Tab key.
      if (c != '\t' && (c < ' ' || c > '~')) {
        return "text holds a character that is no key (byte " +
               std::to_string(static_cast<unsigned char>(c)) + ")";
      }
      event.keys.push_back(Key{c, 0});
    }
    return std::nullopt;
  }

  std::optional<std::string> readScores(std::string_view rest, std::int64_t timeMs) {
    // Comments and the options line may come before it, as they add no events.
    if (timeMs != 0 || !script_.events.empty() || script_.scores) {
      return "scores may only stand at time 0, before any other event";
    }
    const std::string_view digits = trimmed(rest);
    StartingScores scores;
    if (digits == "-") {
      scores.absent = true;
    } else {
      // An even count also keeps digits[i + 1] below in range. No digits at all means an empty
      // table, which differs from -, no table.
      if (digits.size() % 2 != 0) {
        return "scores needs two hexadecimal digits a byte, or -";
      }
      for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
          return shownText(digits.substr(i, 2)) + " is not a byte in hexadecimal digits";
        }
        // 4A gives 4 * 16 + 10 = 74.
        scores.bytes.push_back(static_cast<char>(high * 16 + low));
      }
    }
    script_.scores = std::move(scores);
    return std::nullopt;
  }

  std::string_view text_;
  LastLine last_;
  std::size_t pos_ = 0;
  int lineNumber_ = 0;
  std::int64_t lastTime_ = 0;
  Script script_;
};

}  // namespace

std::optional<Key> keyNamed(std::string_view name) {
  for (const Named& n : kNames) {
    if (n.name == name) {
      return n.key;
    }
  }
  // Comes before the F and KP forms, so a lone F is the letter.
  if (name.size() == 1 && name[0] > ' ' && name[0] <= '~') {
    return Key{name[0], 0};
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const std::optional<std::int64_t> n = wholeNumber(name.substr(1), 10);
    // F1 to F10: F3 gives kF1 + 2. The test of name[1] refuses leading zeros such as F01.
    if (n && *n >= 1 && name[1] != '0') {
      return Key{0, static_cast<std::uint8_t>(scan::kF1 + *n - 1)};
    }
  }
  if (name.size() == 3 && name.substr(0, 2) == "KP" && name[2] >= '0' && name[2] <= '9') {
    // KP5 gives the same key as 5, so keyName writes it back as 5.
    return Key{name[2], 0};
  }
  return std::nullopt;
}

// An empty string means the key has no name in a script, and keyLine leaves it out.
std::string keyName(const Key& key) {
  for (const Named& n : kNames) {
    if (n.key == key) {
      return std::string(n.name);
    }
  }
  if (!key.extended() && key.ch > ' ' && key.ch <= '~') {
    return std::string(1, key.ch);
  }
  if (key.extended() && key.scan >= scan::kF1 && key.scan < scan::kF1 + 10) {
    return "F" + std::to_string(key.scan - scan::kF1 + 1);
  }
  return {};
}

// Nothing is quoted, so an option must hold no blanks or line ends if it is to read back as one
// word.
std::string optionsLine(const std::vector<std::string>& options) {
  std::string line(kOptionsMark);
  for (const std::string& option : options) {
    line += ' ';
    line += option;
  }
  return line + '\n';
}

std::string scoresLine(const StartingScores& scores) {
  if (scores.absent) {
    return "0 scores -\n";
  }
  std::string line = "0 scores ";
  for (const char c : scores.bytes) {
    char hex[4];
    // Without the cast a negative char would print as more than two digits; byte 0xE9 gives E9,
    // and hex[4] has room for it and the closing zero.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
    line += hex;
  }
  return line + '\n';
}

std::string keyLine(std::int64_t timeMs, const std::vector<Key>& keys) {
  std::string line = std::to_string(timeMs) + " key";
  for (const Key& key : keys) {
    const std::string name = keyName(key);
    if (!name.empty()) {
      line += ' ';
      line += name;
    }
  }
  return line + '\n';
}

std::string endLine(std::int64_t timeMs) {
  return std::to_string(timeMs) + " end\n";
}

std::optional<std::string> readScriptFile(const std::string& path, std::string& text) {
  constexpr std::size_t kLongestScript = std::size_t{64} << 20;
  const std::string shown = shownText(path);
  FileRead read = readWholeFile(path, kLongestScript);
  switch (read.problem) {
    case FileRead::Problem::None:
      break;
    case FileRead::Problem::CannotOpen:
    case FileRead::Problem::CannotRead:
      return "cannot read the script " + shown + ": " + std::strerror(read.error);
    case FileRead::Problem::Directory:
      return "cannot read the script " + shown + ": it is a directory";
    case FileRead::Problem::NotPlain:
      return "cannot read the script " + shown + ": it is not a plain file";
  }
  // A file over the limit of 64 << 20 = 67,108,864 bytes is refused rather than run in part.
  if (!read.whole) {
    return "the script " + shown + " is longer than 64 MiB";
  }
  text = std::move(read.bytes);
  return std::nullopt;
}

std::variant<Script, ScriptError> parseScript(std::string_view text, LastLine last) {
  return ScriptReader(text, last).read();
}

std::string tornLineNote(int line) {
  return "script line " + std::to_string(line) +
         " has no line end and does not read: taken as cut off, the script ends before it";
}

std::optional<std::string> putStartingScores(const StartingScores& scores,
                                             const std::string& directory) {
  const std::string path = fileInFolder(directory, kHighScoreFileName);
  if (scores.absent) {
    // The replay began without a table, so one in the folder has to go; a file that is not there
    // (ENOENT) is the wanted state already.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return "cannot remove " + path + ": " + std::strerror(errno);
    }
    return std::nullopt;
  }
  if (const auto failure = replaceFile(path, scores.bytes)) {
    return "cannot write " + path + ": " + std::strerror(failure->error);
  }
  return std::nullopt;
}

}  // namespace vorlix
