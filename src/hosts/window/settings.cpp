/*
 * Turns the text of the settings file into values with a list of problems, and puts single changes
 * back into that text. Reading runs from the file through parseSettings, which cuts lines and
 * hands each key and value to applySetting; chooseWindow then lays the command line over the
 * result. Writing reads the file afresh, edits one line in memory with withSetting and replaces
 * the file only if the text changed. Both directions share readSettingsText and lineKey, so they
 * agree on which files can be read and which lines set a key. No state is kept between calls.
 */
#include "hosts/window/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "hosts/script/text.h"
#include "hosts/window/folders.h"
#include "platform/posix_io.h"

namespace vorlix {

namespace {

// Only A to Z change, whatever the locale; other bytes pass through as they are.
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

// The whole word must match, in any case: "Yes" is true, while "y" or an empty value gives
// nullopt, which is not the same as off.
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
  const std::string_view text = trimmed(line);
  // With the comment test below, "# volume = 40" yields no key, so withSetting never takes a
  // commented-out line for the real one.
  const std::size_t equals = text.find('=');
  if (text.empty() || text.front() == '#' || equals == text.npos) {
    return std::nullopt;
  }
  return trimmed(text.substr(0, equals));
}

// Reads one setting into `settings`; the problem when the value cannot be read.
std::optional<std::string> applySetting(Settings& settings, std::string_view key,
                                        std::string_view value) {
  // Every failing branch below returns before it assigns, so a bad line leaves the value from an
  // earlier line or the default. Good lines overwrite, so the last one wins.
  const std::string shown = shownText(value);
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
    // parseWindowSize accepts sizes from 1 up, so the lower bound is checked here. Either side
    // alone is enough to refuse: 200x100 fails because 100 is below 120.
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
      return "unknown setting " + shownText(key) +
             " (the extra keys are key.up, key.left, key.down, key.right and key.gap)";
    }
    // Gathered apart from the settings first, so one bad character refuses the whole line and
    // binds none of it. An empty value binds nothing and is no problem.
    KeyBindings chosen;
    std::istringstream words{std::string(value)};
    for (std::string word; words >> word;) {
      // Printable ASCII without the blank; a letter of several bytes in UTF-8 fails the size test.
      if (word.size() != 1 || word[0] < '!' || word[0] > '~') {
        return std::string(key) + " needs single characters, blank-separated, not " + shown;
      }
      chosen[lower(word[0])] = *gameKey;
    }
    std::string taken;
    // Collects all the clashes before refusing, so "8 w 4" names both 8 and 4 in one message.
    for (const auto& [ch, bound] : chosen) {
      if (steersInPlay(ch)) {
        taken += taken.empty() ? "" : " ";
        taken += ch;
      }
    }
    if (!taken.empty()) {
      return std::string(key) + " cannot take " + shownText(taken) +
             ": the game's own keys keep their meaning";
    }
    // Adds to the bindings of earlier lines instead of replacing them; a character bound twice
    // goes to the later line.
    for (const auto& [ch, bound] : chosen) {
      settings.extraKeys[ch] = bound;
    }
    return std::nullopt;
  }
  return "unknown setting " + shownText(key);
}

}  // namespace

WindowChoices chooseWindow(const Settings& settings, const CommandLine& line) {
  WindowChoices choices;
  // value_or looks at whether the option was given, not at its value: an explicit false still
  // beats a true in the file.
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
    const std::string_view line = trimmed(text.substr(0, end));
    // Without the npos case, end + 1 would wrap to 0 and the last line would be read again
    // forever.
    text = end == text.npos ? std::string_view{} : text.substr(end + 1);
    // Counts blank and comment lines too, so the number in a problem matches what an editor shows.
    ++number;
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const std::optional<std::string_view> key = lineKey(line);
    std::optional<std::string> problem;
    if (!key) {
      problem = "not a \"key = value\" line: " + shownText(line);
    } else {
      // Cut at the first "=", so any further "=" stays in the value.
      problem = applySetting(read.settings, *key, trimmed(line.substr(line.find('=') + 1)));
    }
    if (problem) {
      read.problems.push_back("line " + std::to_string(number) + ": " + *problem);
    }
  }
  return read;
}

std::string withSetting(std::string_view text, std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + " = " + std::string(value);
  // The start and end of the last line that sets `key`, before its line ending.
  std::size_t found = text.npos;
  std::size_t foundEnd = text.npos;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == text.npos ? text.size() : end;
    // Later matches overwrite earlier ones, because parseSettings lets the last line win: changing
    // an earlier duplicate would have no effect. A line without a key is nullopt and equals no
    // key.
    if (lineKey(text.substr(start, end - start)) == key) {
      found = start;
      // Leaves the CR outside the replaced range. In "volume = 40\r\n" the newline is at 12 and
      // foundEnd becomes 11, so the new text keeps CR LF.
      foundEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
    }
    start = end + 1;
  }
  if (found == text.npos) {
    // A line added ends as the file's first line does.
    const std::size_t firstEnd = text.find('\n');
    const std::string_view ending =
        firstEnd != text.npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n" : "\n";
    std::string out(text);
    // An unfinished last line is ended first, or the new setting would run on from it.
    if (!out.empty() && out.back() != '\n') {
      out += ending;
    }
    return out + line + std::string(ending);
  }
  return std::string(text.substr(0, found)) + line + std::string(text.substr(foundEnd));
}

namespace {

// A settings file is a few lines; one beyond this is not read at all.
constexpr std::size_t kLongestSettings = std::size_t{1} << 20;

// Reads the settings file into `text` (nothing when there is none); what is wrong with it when
// it cannot be read whole. Only a plain file is read, and never waited for.
std::optional<std::string> readSettingsText(const std::filesystem::path& path, std::string& text) {
  FileRead read = readWholeFile(path.string(), kLongestSettings);
  text.clear();
  switch (read.problem) {
    case FileRead::Problem::None:
      break;
    case FileRead::Problem::CannotOpen:
      // A missing file is no problem: the text stays empty, which parses to the defaults and lets
      // writeSetting start a new file.
      if (read.error == ENOENT) {
        return std::nullopt;
      }
      return std::string("cannot be read: ") + std::strerror(read.error);
    case FileRead::Problem::CannotRead:
      return std::string("cannot be read: ") + std::strerror(read.error);
    case FileRead::Problem::Directory:
      return std::string("a folder, not a file");
    case FileRead::Problem::NotPlain:
      return std::string("not a plain file");
  }
  if (!read.whole) {
    return std::string("larger than 1 MiB");
  }
  text = std::move(read.bytes);
  return std::nullopt;
}

}  // namespace

SettingsRead readSettingsFile(const std::filesystem::path& path) {
  std::string text;
  if (std::optional<std::string> problem = readSettingsText(path, text)) {
    SettingsRead read;
    read.problems.push_back(std::move(*problem));
    return read;
  }
  return parseSettings(text);
}

std::optional<std::string> writeSetting(const std::filesystem::path& path, std::string_view key,
                                        std::string_view value) {
  std::string old;
  // Stops before any write: going on with the empty text would replace the player's whole file
  // with one line.
  if (const std::optional<std::string> problem = readSettingsText(path, old)) {
    return *problem + ", left as it is";
  }
  const std::string text = withSetting(old, key, value);
  if (text == old) {
    return std::nullopt;  // already so: a held volume key at its end writes nothing
  }
  try {
    // The folder must exist before replaceFile puts its temporary file there. A filesystem error
    // becomes the returned reason instead of leaving this function as an exception.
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
