#pragma once

// Everything the windowed game decides before it opens its window: the command line (help and
// version answered at once, a bad line refused), the player's data folder (made on first use),
// and the settings file with the command line's choices over it.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>

#include "hosts/script/run_options.h"
#include "hosts/script/script.h"
#include "hosts/window/folders.h"
#include "hosts/window/settings.h"

namespace vorlix {

// A replay to watch: its script and options, and the scratch folder that holds a copy of the
// table it started from (the player's own table is never touched).
struct WatchedReplay {
  Script script;
  RunnerOptions options;
  std::filesystem::path folder;
};

struct Launch {
  std::filesystem::path dataFolder;  // of VORLIX.HS and the player's other files
  WindowChoices window;
  std::optional<WatchedReplay> replay;
  std::optional<std::string> server;  // the shared table the settings name
  std::optional<std::string> submit;  // a replay to send to it, and nothing else
};

// Either the game starts with `launch`, or the program exits at once with `exitStatus` (0
// after --help or --version, 2 for a bad command line).
struct LaunchOrExit {
  std::optional<Launch> launch;
  int exitStatus = 0;
};

// Reads the command line `args` (the words after the program's name) in the environment `env`.
// Help and the version go to `out`; a bad command line, a settings line that cannot be read or
// a data folder that cannot be made are one line each on `err`.
LaunchOrExit prepareLaunch(std::span<const std::string_view> args, const Environment& env,
                           std::ostream& out, std::ostream& err);

}  // namespace vorlix
