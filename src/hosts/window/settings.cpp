/*
 * Turns the settings text into values, lays the command line's choices over them, and changes
 * single settings in the file. parseSettings cuts the text into lines and passes each key and
 * value to applySetting, whose complaint is listed with the line number while reading goes on.
 * writeSetting reads the file, has withSetting edit the text, and replaces the file only if the
 * text differs. Both directions recognise a key through lineKey, so they agree on which lines set
 * it.
 */
#include "hosts/window/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "hosts/window/folders.h"
#include "platform/posix_io.h"

namespace vorlix {

namespace {

// The carriage return counts as blank so that files with CRLF line ends read the same.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && isBlank(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

// Plain ASCII only, whatever the locale; other bytes pass through unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = lower(c);
  }
  return out;
}

// Case does not matter; any other word, or an empty value, gives nullopt, so the caller can tell a
// bad value from "off".
std::optional<bool> parseSwitch(std::string_view value) {
  const std::string word = lowered(value);
  if (word == "on" || word == "yes" || word == "true" || word == "1") {
    return true;
  }
  if (word == "off" || word == "no" || word == "false" || word == "0") {
    return false;
  }
  return std::nullopt;
}

// The key of a "key = value" line, or nullopt for a comment, a blank line or a line with no "=".
std::optional<std::string_view> lineKey(std::string_view line) {
  const std::string_view text = trim(line);
  const std::size_t equals = text.find('=');
  if (text.empty() || text.front() == '#' || equals == text.npos) {
    return std::nullopt;
  }
  // A line such as "= 5" yields an empty key, not nullopt, and is then reported as an unknown
  // setting.
  return trim(text.substr(0, equals));
}

// Reads one setting into `settings`; the problem when the value cannot be read.
std::optional<std::string> applySetting(Settings& settings, std::string_view key,
                                        std::string_view value) {
  // Each branch checks the value before it stores anything, so a bad line leaves the default or an
  // earlier line's value in force. The key's case matters here, unlike that of a switch value.
  const std::string shown = "\"" + std::string(value) + "\"";
  auto onOffSetting = [&](bool& field) -> std::optional<std::string> {
    const std::optional<bool> on = parseSwitch(value);
    if (!on) {
      return std::string(key) + " needs on or off, not " + shown;
    }
    field = *on;
    return std::nullopt;
  };
  if (key == "fullscreen") {
    return onOffSetting(settings.fullscreen);
  }
  if (key == "mute") {
    return onOffSetting(settings.mute);
  }
  if (key == "integer-scaling") {
    return onOffSetting(settings.integerScaling);
  }
  if (key == "volume") {
    const std::optional<int> volume = parseWholeNumber(value, 100);
    if (!volume) {
      return "volume needs a whole number from 0 to 100, not " + shown;
    }
    settings.volume = *volume;
    return std::nullopt;
  }
  if (key == "window") {
    const std::optional<WindowSize> size = parseWindowSize(value);
    if (!size) {
      return "window needs WIDTHxHEIGHT in pixels, not " + shown;
    }
    // One side below the limit is enough to refuse the size.
    if (size->width < kSmallestWindow.width || size->height < kSmallestWindow.height) {
      return "window is smaller than the smallest window, 160x120: " + shown;
    }
    settings.window = size;
    return std::nullopt;
  }
  if (key == "server") {
    // Checked where the runs are sent; an empty value is the same as none.
    settings.server = value.empty() ? std::nullopt : std::optional<std::string>(value);
    return std::nullopt;
  }
  if (key.starts_with("key.")) {
    const std::optional<Key> gameKey = boundKeyNamed(key.substr(4));
    if (!gameKey) {
      return "unknown setting \"" + std::string(key) +
             "\" (the extra keys are key.up, key.left, key.down, key.right and key.gap)";
    }
    // Gathered apart first, so that a bad word late in the list leaves none of the line's keys
    // bound.
    KeyBindings chosen;
    std::istringstream words{std::string(value)};
    for (std::string word; words >> word;) {
      // The range from '!' to '~' is printable ASCII without the blank.
      if (word.size() != 1 || word[0] < '!' || word[0] > '~') {
        return std::string(key) + " needs single characters, blank-separated, not " + shown;
      }
      chosen[lower(word[0])] = *gameKey;
    }
    for (const auto& [ch, bound] : chosen) {
      // Lines add up: "key.up = w" and then "key.up = i" bind both characters. A character used
      // again for another action moves to the later one.
      settings.extraKeys[ch] = bound;
    }
    return std::nullopt;
  }
  return "unknown setting \"" + std::string(key) + "\"";
}

}  // namespace

WindowChoices chooseWindow(const Settings& settings, const CommandLine& line) {
  WindowChoices choices;
  // An option given on the command line wins, even when it says off; one not given falls back to
  // the file. settingsFile is not filled in here.
  choices.fullscreen = line.fullscreen.value_or(settings.fullscreen);
  choices.window = line.window ? line.window : settings.window;
  choices.volume = line.volume.value_or(settings.volume);
  choices.mute = line.mute.value_or(settings.mute);
  choices.integerScaling = settings.integerScaling;
  choices.extraKeys = settings.extraKeys;
  return choices;
}

std::string_view onOff(bool on) {
  return on ? "on" : "off";
}

SettingsRead parseSettings(std::string_view text) {
  SettingsRead read;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // Without a final newline the rest of the text is the last line, and the empty view ends the
    // loop.
    text = end == text.npos ? std::string_view{} : text.substr(end + 1);
    // Counted before comments and blank lines are skipped, so the number matches what an editor
    // shows.
    ++number;
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const std::optional<std::string_view> key = lineKey(line);
    std::optional<std::string> problem;
    if (!key) {
      problem = "not a \"key = value\" line: \"" + std::string(line) + "\"";
    } else {
      // Cut at the first "=", as lineKey does, so the value may itself contain "=".
      problem = applySetting(read.settings, *key, trim(line.substr(line.find('=') + 1)));
    }
    if (problem) {
      read.problems.push_back("line " + std::to_string(number) + ": " + *problem);
    }
  }
  return read;
}

std::string withSetting(std::string_view text, std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + " = " + std::string(value);
  // The start and end of the last line that sets `key`.
  std::size_t found = text.npos;
  std::size_t foundEnd = text.npos;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == text.npos ? text.size() : end;
    // A comment or broken line gives nullopt, which equals no key. The search runs on to the last
    // match because parseSettings lets a later line override an earlier one.
    if (lineKey(text.substr(start, end - start)) == key) {
      found = start;
      foundEnd = end;
    }
    start = end + 1;
  }
  if (found == text.npos) {
    std::string out(text);
    // Without this, a last line lacking its newline would run into the new one: "mute = on" must
    // become "mute = on", a newline, then "volume = 40".
    if (!out.empty() && out.back() != '\n') {
      out += '\n';
    }
    return out + line + '\n';
  }
  // The found range stops before the newline, so the line's own newline stays in place.
  return std::string(text.substr(0, found)) + line + std::string(text.substr(foundEnd));
}

namespace {

// A settings file is a few lines; one beyond this is not read at all.
constexpr std::size_t kLongestSettings = std::size_t{1} << 20;

// The settings file's text; nothing when it cannot be read, `missing` when there is none.
std::optional<std::string> settingsText(const std::filesystem::path& path, bool& missing) {
  FileRead read = readWholeFile(path.string(), kLongestSettings);
  // Only a file that does not exist counts as missing; one that exists but cannot be opened must
  // not be taken for an empty one.
  missing = read.problem == FileRead::Problem::CannotOpen && read.error == ENOENT;
  // An incomplete read counts as unreadable, so writeSetting never puts a cut-off text back in the
  // file's place.
  if (!read.ok() || !read.whole) {
    return std::nullopt;
  }
  return std::move(read.bytes);
}

}  // namespace

SettingsRead readSettingsFile(const std::filesystem::path& path) {
  bool missing = false;
  const std::optional<std::string> text = settingsText(path, missing);
  if (!text) {
    SettingsRead read;
    if (!missing) {
      read.problems.push_back("cannot be read");
    }
    return read;
  }
  return parseSettings(*text);
}

std::optional<std::string> writeSetting(const std::filesystem::path& path, std::string_view key,
                                        std::string_view value) {
  bool missing = false;
  const std::optional<std::string> read = settingsText(path, missing);
  // Going on with an empty text here would replace the player's whole file with a single line.
  if (!read && !missing) {
    return std::string("the file there cannot be read, and is left as it is");
  }
  const std::string old = read.value_or(std::string());
  const std::string text = withSetting(old, key, value);
  if (text == old) {
    return std::nullopt;  // already so: a held volume key at its end writes nothing
  }
  // A failure to make the folder arrives as an exception and is turned into a returned reason,
  // like the other failures here.
  try {
    makePlayerFolder(path.parent_path());
  } catch (const std::filesystem::filesystem_error& e) {
    return e.code().message();
  }
  if (const auto failure = replaceFile(path.string(), text)) {
    return std::strerror(failure->error);
  }
  return std::nullopt;
}

}  // namespace vorlix
