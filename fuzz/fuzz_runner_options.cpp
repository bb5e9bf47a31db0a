// The command line of vorlix-headless with any arguments (split at zero bytes). No crash; a
// command line it accepts gives options inside their ranges.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "runner/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  const auto parsed = vorlix::parseRunnerOptions(args);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    if (message->empty()) {
      std::abort();
    }
    return 0;
  }
  const vorlix::RunnerOptions& o = std::get<vorlix::RunnerOptions>(parsed);
  const bool inRange = o.startSecondOfDay >= 0 && o.startSecondOfDay < 24 * 3600 && o.tickMs >= 1 &&
                       o.startLevel >= 1 && o.startLevel <= 32767 &&
                       (!o.modelByte || (*o.modelByte >= 0 && *o.modelByte <= 255));
  if (!inRange) {
    std::abort();
  }
  return 0;
}
