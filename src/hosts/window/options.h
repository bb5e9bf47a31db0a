#pragma once

// The command line of the windowed game. Each option is one row of a table (its name, the word
// for its value, what it does and how it is read), so a new option is one more row; the help
// text is made from the same table.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/realtime/scaling.h"

namespace vorlix {

// What the command line asks for; an option not given leaves its field empty, so the settings
// file (or the default) decides.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> dir = {};  // the folder of VORLIX.HS and the player's other files
  std::optional<bool> fullscreen = {};
  std::optional<WindowSize> window = {};
  std::optional<bool> mute = {};
  std::optional<int> volume = {};          // 0..100
  std::optional<std::string> replay = {};  // a replay to watch
  std::optional<std::string> submit = {};  // a replay to send to the shared table
};

// A bad command line: one line saying what is wrong. The program exits 2 without starting.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kUsageExitStatus = 2;

// Reads the words after the program's name. Options take their value as the next word or after
// "=" (--volume=40). Throws UsageError.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// The smallest window the game opens: half of 320 x 240.
inline constexpr WindowSize kSmallestWindow{160, 120};

// A window of `wanted` size that does not fit the screen's usable area: the largest of its shape
// that does (none when it fits). Smaller than the smallest window is refused on the command line.
std::optional<WindowSize> fitWindowToScreen(WindowSize wanted, int usableWidth, int usableHeight);

// "WIDTHxHEIGHT" in pixels, each from 1 to 16384; nullopt otherwise. The settings file reads
// the window's size the same way.
std::optional<WindowSize> parseWindowSize(std::string_view text);
// A whole number of digits only, from 0 to `limit`.
std::optional<int> parseWholeNumber(std::string_view text, int limit);

// What --help prints: the options, the keys, the window's shortcuts and the player's folders.
std::string helpText();
// What --version prints: "vorlix 1.0.0".
std::string versionText();

}  // namespace vorlix
