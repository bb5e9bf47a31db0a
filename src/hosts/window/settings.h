#pragma once

// The settings file, vorlix.conf: plain "key = value" lines, read at start and written only
// when the player changes something while playing (fullscreen, volume, mute). Blank lines and
// lines starting with # are comments. A line the game cannot read is reported once and
// ignored; writing a setting changes its own line and keeps every other line as it was.
//
//   fullscreen = off          on or off
//   window = 1280x960         the window's size in pixels
//   volume = 100              0 to 100
//   mute = off
//   integer-scaling = off     on: every screen pixel the same whole number of window pixels
//   key.up = w                extra keys for steering and the gap, one or more characters
//   key.left = a              each (blank-separated), acting during play only; never a key
//                             that steers already (8 4 2 6, H K P M)
//   key.down = s
//   key.right = d
//   key.gap = e
//   server = https://table.example.org   the shared table each run is sent to (off when left
//                                        out or empty)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/realtime/keys.h"
#include "hosts/window/options.h"

namespace vorlix {

struct Settings {
  bool fullscreen = false;
  std::optional<WindowSize> window;  // none: the largest that fits the screen
  int volume = 100;
  bool mute = false;
  bool integerScaling = false;
  KeyBindings extraKeys;
  // The shared table the runs are sent to after each game; none: they are sent nowhere.
  std::optional<std::string> server;
};

struct SettingsRead {
  Settings settings;
  std::vector<std::string> problems;  // "line N: what is wrong", one for each bad line
};

// What the window starts with: the settings, with the command line's choices for this run
// over them (they are not written to the file).
struct WindowChoices {
  bool fullscreen = false;
  std::optional<WindowSize> window;
  int volume = 100;
  bool mute = false;
  bool integerScaling = false;
  KeyBindings extraKeys;
  std::optional<std::filesystem::path> settingsFile;  // where changes made while playing go
};

WindowChoices chooseWindow(const Settings& settings, const CommandLine& line);

// Reads the text of a settings file.
SettingsRead parseSettings(std::string_view text);

// The settings' file text with `key` set to `value`: the last line of that key is changed in
// place (its line ending, the order and all other lines kept), or a line is added at the end,
// ending as the file's first line does (CR LF or LF).
std::string withSetting(std::string_view text, std::string_view key, std::string_view value);

// "on" or "off".
std::string_view onOff(bool on);

// The file at `path` and what the game makes of it. A missing file is the defaults; a file that
// cannot be read, is no plain file (a pipe is never waited for) or is larger than 1 MiB is not
// read at all: the defaults and one problem that says why.
SettingsRead readSettingsFile(const std::filesystem::path& path);

// Sets `key` to `value` in the file at `path`, making it and its folder when missing. The new
// text goes to a temporary file beside it, renamed over the old one when complete; through a
// link, the link's target is replaced and the link stays. Returns the reason when it could not
// be written (a file that cannot be read is left as it is).
std::optional<std::string> writeSetting(const std::filesystem::path& path, std::string_view key,
                                        std::string_view value);

}  // namespace vorlix
