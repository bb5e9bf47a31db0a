#pragma once

// The command line of vorlix-headless.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host.h"

namespace vorlix {

// What the command line asks for.
struct RunnerOptions {
  int startSecondOfDay = 12 * 3600;
  std::int64_t tickMs = kTickMicros / 1000;
  int startLevel = 1;
  std::optional<int> modelByte;
  std::string directory;  // empty: the current directory
  std::string scriptPath;
  bool help = false;     // --help: the usage, and nothing run
  bool version = false;  // --version: the version, and nothing run
};

// The options, or the message for a bad command line. An option's value follows it as the next
// word or after "=" (--dir=DIR). Options read later win over earlier ones. Without `needScript`
// (the options line of a script) no script may be named.
std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args,
                                                            bool needScript = true);

// What --help prints.
// Defined in run_options.cpp; the declaration initializes nothing.
extern const char* const kRunnerHelp;  // NOLINT(bugprone-dynamic-static-initializers)
// What --version prints: "vorlix-headless 1.0.0".
std::string runnerVersion();

}  // namespace vorlix
