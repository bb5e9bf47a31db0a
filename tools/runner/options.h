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
};

// The options, or the message for a bad command line.
std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args);

}  // namespace vorlix
