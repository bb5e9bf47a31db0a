#include "hosts/script/script.h"

#include "hosts/script/text.h"

namespace vorlix {

namespace {

constexpr std::int64_t kLongestScriptMs = 1'000'000'000'000;  // some 31 years

}  // namespace

std::optional<Key> keyNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"Up", {0, scan::kUp}},     {"Down", {0, scan::kDown}},
      {"Left", {0, scan::kLeft}}, {"Right", {0, scan::kRight}},
      {"Home", {0, scan::kHome}}, {"End", {0, scan::kEnd}},
      {"PgUp", {0, scan::kPgUp}}, {"PgDn", {0, scan::kPgDn}},
      {"Ins", {0, scan::kIns}},   {"Del", {0, scan::kDel}},
      {"Enter", {'\r', 0}},       {"Space", {' ', 0}},
      {"Esc", {27, 0}},           {"Backspace", {8, 0}},
      {"Tab", {'\t', 0}},
  };
  for (const Named& n : kNames) {
    if (n.name == name) {
      return n.key;
    }
  }
  if (name.size() == 1 && name[0] > ' ' && name[0] <= '~') {
    return Key{name[0], 0};
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const std::optional<std::int64_t> n = wholeNumber(name.substr(1), 10);
    if (n && *n >= 1 && name[1] != '0') {
      return Key{0, static_cast<std::uint8_t>(scan::kF1 + *n - 1)};
    }
  }
  if (name.size() == 3 && name.substr(0, 2) == "KP" && name[2] >= '0' && name[2] <= '9') {
    return Key{name[2], 0};
  }
  return std::nullopt;
}

std::variant<Script, ScriptError> parseScript(std::string_view text) {
  Script script;
  std::int64_t lastTime = 0;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    auto bad = [lineNumber](std::string message) {
      return ScriptError{lineNumber,
                         "script line " + std::to_string(lineNumber) + ": " + std::move(message)};
    };
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    std::string_view rest = line;
    while (!rest.empty() && isBlank(rest.front())) {
      rest.remove_prefix(1);
    }
    if (rest.empty() || rest.front() == '#') {
      continue;
    }

    ScriptEvent event;
    event.line = lineNumber;
    const std::string_view timeWord = nextWord(rest);
    const std::optional<std::int64_t> time = wholeNumber(timeWord, kLongestScriptMs);
    if (!time) {
      return bad("\"" + std::string(timeWord) + "\" is not a time in whole milliseconds");
    }
    if (*time < lastTime) {
      return bad("time " + std::to_string(*time) + " comes before the time of an earlier line (" +
                 std::to_string(lastTime) + ")");
    }
    lastTime = *time;
    event.timeMs = *time;

    const std::string_view action = nextWord(rest);
    if (action == "key") {
      event.action = ScriptEvent::Action::Keys;
      for (std::string_view name = nextWord(rest); !name.empty(); name = nextWord(rest)) {
        const std::optional<Key> key = keyNamed(name);
        if (!key) {
          return bad("\"" + std::string(name) + "\" is not a key name");
        }
        event.keys.push_back(*key);
      }
      if (event.keys.empty()) {
        return bad("key needs at least one key name");
      }
    } else if (action == "text") {
      event.action = ScriptEvent::Action::Keys;
      if (!rest.empty()) {
        rest.remove_prefix(1);  // the one blank after the word
      }
      for (const char c : rest) {
        if (c != '\t' && (c < ' ' || c > '~')) {
          return bad("text holds a character that is no key (byte " +
                     std::to_string(static_cast<unsigned char>(c)) + ")");
        }
        event.keys.push_back(Key{c, 0});
      }
    } else if (action == "png" || action == "json") {
      event.action = action == "png" ? ScriptEvent::Action::Png : ScriptEvent::Action::Json;
      event.path = std::string(trimmed(rest));
      if (event.path.empty()) {
        return bad(std::string(action) + " needs a file path");
      }
    } else if (action == "end") {
      event.action = ScriptEvent::Action::End;
      if (!trimmed(rest).empty()) {
        return bad("end takes no arguments");
      }
    } else if (action.empty()) {
      return bad("an action (key, text, png, json or end) must follow the time");
    } else {
      return bad("\"" + std::string(action) + "\" is not an action (key, text, png, json, end)");
    }
    script.events.push_back(std::move(event));
  }
  return script;
}

}  // namespace vorlix
