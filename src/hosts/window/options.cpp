/*
 * Reads the command line through a table of options, prints help from the same table, and holds
 * the number and size parsers that the options use. parseCommandLine splits each word into a name
 * and a value, finds the row and lets its apply function check the value and store it. Any fault
 * is thrown as a UsageError, so a caller gets a complete CommandLine or none. fitWindowToScreen
 * stands apart and shrinks a window to the screen's usable area.
 */
#include "hosts/window/options.h"

#include <algorithm>
#include <array>
#include <functional>

#include "hosts/script/text.h"

#ifndef VORLIX_VERSION
// Used when the build defines no version; --version then prints "vorlix 0".
#define VORLIX_VERSION "0"
#endif

namespace vorlix {

namespace {

// One option: its name, the word its value is called by in the help (empty: it takes none),
// what it does, and how it lands in the command line.
struct OptionRow {
  std::string_view name;
  // Also decides the parsing: an empty name makes the parser refuse a value, any other makes it
  // demand one.
  std::string_view valueName;
  std::string_view meaning;
  // Gets an empty value for an option that takes none. It copies what it keeps, and throws
  // UsageError for a value it cannot use.
  std::function<void(CommandLine&, std::string_view)> apply;
};

// Built on the first call and kept for the whole run, so pointers to its rows stay valid. The
// array's size must be raised with each new row; the help lists the rows in this order.
const std::array<OptionRow, 9>& optionTable() {
  static const std::array<OptionRow, 9> table = {{
      {"--help", "", "show this help and exit",
       [](CommandLine& line, std::string_view) { line.help = true; }},
      {"--version", "", "show the version and exit",
       [](CommandLine& line, std::string_view) { line.version = true; }},
      {"--dir", "DIR", "keep VORLIX.HS and the player's other files in DIR, an existing folder",
       [](CommandLine& line, std::string_view value) {
         // Reached by "--dir=" or by an empty word after --dir; an empty path would name no
         // folder.
         if (value.empty()) {
           throw UsageError("--dir needs a folder");
         }
         line.dir = std::string(value);
       }},
      {"--fullscreen", "", "start in fullscreen",
       [](CommandLine& line, std::string_view) { line.fullscreen = true; }},
      {"--window", "WxH", "open the window at W x H pixels (for example 960x720)",
       [](CommandLine& line, std::string_view value) {
         line.window = parseWindowSize(value);
         if (!line.window) {
           throw UsageError("--window needs WIDTHxHEIGHT in pixels (such as 960x720), not \"" +
                            std::string(value) + "\"");
         }
         // Both sides must reach the minimum, so 200x100 is refused for its height. The message
         // spells the size out and has to change along with kSmallestWindow.
         if (line.window->width < kSmallestWindow.width ||
             line.window->height < kSmallestWindow.height) {
           throw UsageError("--window " + std::string(value) + " is smaller than the smallest " +
                            "window, 160x120");
         }
         // Set to false, not left empty, so that a size on the command line counts as a choice
         // against fullscreen. The later option wins: --window 960x720 --fullscreen starts in
         // fullscreen, the reverse order in a window.
         line.fullscreen = false;
       }},
      {"--mute", "", "start with the sound off",
       [](CommandLine& line, std::string_view) { line.mute = true; }},
      {"--volume", "N", "start at volume N, from 0 to 100 (percent)",
       [](CommandLine& line, std::string_view value) {
         line.volume = parseWholeNumber(value, 100);
         if (!line.volume) {
           throw UsageError("--volume needs a whole number from 0 to 100, not \"" +
                            std::string(value) + "\"");
         }
       }},
      {"--replay", "FILE",
       "watch the replay FILE at real speed (Esc ends it), from a copy of its table",
       [](CommandLine& line, std::string_view value) {
         if (value.empty()) {
           throw UsageError("--replay needs a file");
         }
         line.replay = std::string(value);
       }},
      {"--submit", "FILE",
       "send the replay FILE to the shared table the settings name (server = URL), and exit",
       [](CommandLine& line, std::string_view value) {
         if (value.empty()) {
           throw UsageError("--submit needs a file");
         }
         line.submit = std::string(value);
       }},
  }};
  return table;
}

// Matches the full name only, with no abbreviations; null when there is no such option.
const OptionRow* findOption(std::string_view name) {
  for (const OptionRow& row : optionTable()) {
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<int> parseWholeNumber(std::string_view text, int limit) {
  if (const std::optional<std::int64_t> value = wholeNumber(text, limit)) {
    // The narrowing relies on wholeNumber keeping to the limit, which is itself an int.
    return static_cast<int>(*value);
  }
  return std::nullopt;
}

std::optional<WindowSize> parseWindowSize(std::string_view text) {
  constexpr int kLargest = 16384;
  // Splits at the first small x, so "960X720" is refused, and "960x720x2" fails because its height
  // would be "720x2".
  const std::size_t x = text.find('x');
  if (x == text.npos) {
    return std::nullopt;
  }
  const std::optional<int> width = parseWholeNumber(text.substr(0, x), kLargest);
  const std::optional<int> height = parseWholeNumber(text.substr(x + 1), kLargest);
  // Zero passes parseWholeNumber and is refused here. The smallest window is not checked, so 1x1
  // is accepted and --window adds its own test.
  if (!width || !height || *width < 1 || *height < 1) {
    return std::nullopt;
  }
  return WindowSize{*width, *height};
}

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view word = args[i];
    // Every word must be an option or an option's value; a bare "--" has no special meaning.
    if (!word.starts_with("--") || word == "--") {
      throw UsageError("unexpected argument \"" + std::string(word) +
                       "\" (vorlix --help lists the options)");
    }
    std::optional<std::string_view> value;
    // Cuts at the first equals sign only, so "--dir=a=b" gives the value "a=b".
    if (const std::size_t equals = word.find('='); equals != word.npos) {
      value = word.substr(equals + 1);
      word = word.substr(0, equals);
    }
    const OptionRow* option = findOption(word);
    if (option == nullptr) {
      throw UsageError("unknown option " + std::string(word) +
                       " (vorlix --help lists the options)");
    }
    if (option->valueName.empty()) {
      // Tests whether a value was given, not whether it is empty, so "--mute=" is refused as well.
      if (value) {
        throw UsageError(std::string(word) + " takes no value");
      }
    } else if (!value) {
      if (i + 1 >= args.size()) {
        throw UsageError(std::string(word) + " needs a value: " + std::string(word) + " " +
                         std::string(option->valueName));
      }
      // Steps past the value so that the loop does not read it as an option. The word is taken
      // whatever it looks like: in "--replay --mute" the file is "--mute".
      value = args[++i];
    }
    // Options are applied in the order given, so a repeated one overwrites the earlier value.
    option->apply(line, value.value_or(std::string_view{}));
  }
  return line;
}

std::string versionText() {
  return std::string("vorlix ") + VORLIX_VERSION;
}

std::string helpText() {
  std::string text =
      "Usage: vorlix [OPTION]...\n"
      "Paint every box of the grid before the seeker catches you.\n"
      "\n"
      "Options:\n";
  for (const OptionRow& row : optionTable()) {
    std::string left = "  " + std::string(row.name);
    if (!row.valueName.empty()) {
      left += " " + std::string(row.valueName);
    }
    // Pads the left column to 18 characters, or by two blanks when the name is longer than 16, so
    // a long name never touches its meaning.
    left.resize(std::max<std::size_t>(left.size() + 2, 18), ' ');
    text += left + std::string(row.meaning) + "\n";
  }
  // This part is written by hand, so a changed key, shortcut or setting must be changed here too.
  text +=
      "\n"
      "Keys in the game:\n"
      "  arrow keys, keypad, 8 4 2 6, H K P M   steer up, left, down, right\n"
      "  SPACE or RETURN                        cut a gap behind the man\n"
      "  P or RETURN, Q, N, I                   at the menu: play, quit, new player,\n"
      "                                         instructions\n"
      "\n"
      "Window shortcuts (they never reach the game):\n"
      "  F11 or Alt+Enter                       fullscreen on and off\n"
      "  F12                                    sound off and on\n"
      "  Ctrl+minus, Ctrl+plus                  volume down, up (in steps of 10)\n"
      "  Pause                                  pause and go on (so does losing the window's\n"
      "                                         focus in play); any key goes on\n"
      "\n"
      "Files:\n"
      "  $XDG_DATA_HOME/vorlix/VORLIX.HS        the high-score table\n"
      "                                         (~/.local/share/vorlix/ when unset; --dir moves "
      "it)\n"
      "  $XDG_CONFIG_HOME/vorlix/vorlix.conf    the settings (~/.config/vorlix/ when unset):\n"
      "                                         fullscreen, window, volume, mute,\n"
      "                                         integer-scaling, server (the shared table's\n"
      "                                         address, off when left out), and extra keys\n"
      "                                         such as\n"
      "                                         key.up = w, key.left = a, key.down = s,\n"
      "                                         key.right = d, key.gap = e\n"
      "  $XDG_DATA_HOME/vorlix/replays/         every run, written down as it is played\n"
      "                                         (the newest 100 and every personal high)\n";
  return text;
}

}  // namespace vorlix

namespace vorlix {

std::optional<WindowSize> fitWindowToScreen(WindowSize wanted, int usableWidth, int usableHeight) {
  // An area of zero or less gives nothing to fit to, so the wanted size stands.
  if (usableWidth <= 0 || usableHeight <= 0 ||
      (wanted.width <= usableWidth && wanted.height <= usableHeight)) {
    return std::nullopt;
  }
  // The same shape, as large as fits (and never below the smallest window).
  const double scale = std::min(static_cast<double>(usableWidth) / wanted.width,
                                static_cast<double>(usableHeight) / wanted.height);
  // The smaller ratio keeps both sides inside: 1280x960 in an area of 1024x480 has ratios 0.8 and
  // 0.5 and becomes 640x480. The cast rounds down, so a side does not grow past the area.
  WindowSize fitted{static_cast<int>(wanted.width * scale),
                    static_cast<int>(wanted.height * scale)};
  // The lower bound is itself cut to the area, because std::clamp needs its low end no higher than
  // its high end. Raising one side can change the shape: 2000x200 in 1000x400 scales to 1000x100
  // and ends as 1000x120.
  fitted.width =
      std::clamp(fitted.width, std::min(kSmallestWindow.width, usableWidth), usableWidth);
  fitted.height =
      std::clamp(fitted.height, std::min(kSmallestWindow.height, usableHeight), usableHeight);
  return fitted;
}

}  // namespace vorlix
