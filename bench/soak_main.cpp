// The long soak: the automatic player plays games on the headless backend for many ticks,
// and the game's invariants are checked after every tick.
//
//   vorlix_soak [--ticks N] [--seed S] [--start-levels 1,1,9,15] [--expect-level L]
//
// Exits 1 when a check fails, or when no game got as far as level L.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "autoplay/autoplay.h"

namespace {

int usage() {
  std::cerr << "usage: vorlix_soak [--ticks N] [--seed S] [--start-levels L1,L2,...] "
               "[--expect-level L]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vorlix::SoakOptions options;
  options.ticks = 1000000;
  int expectLevel = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      return usage();
    }
    const std::string value = argv[++i];
    try {
      if (arg == "--ticks") {
        options.ticks = std::stoll(value);
      } else if (arg == "--seed") {
        options.seed = static_cast<std::uint32_t>(std::stoul(value));
      } else if (arg == "--expect-level") {
        expectLevel = std::stoi(value);
      } else if (arg == "--start-levels") {
        options.startLevels.clear();
        std::stringstream list(value);
        std::string item;
        while (std::getline(list, item, ',')) {
          options.startLevels.push_back(std::stoi(item));
        }
        if (options.startLevels.empty()) {
          return usage();
        }
      } else {
        return usage();
      }
    } catch (const std::exception&) {
      return usage();
    }
  }
  const auto begin = std::chrono::steady_clock::now();
  const vorlix::SoakReport report = vorlix::runSoak(options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::cout << vorlix::describeSoak(report);
  std::printf("real time %.1f s (%.0f ticks per second)\n", seconds,
              seconds > 0 ? static_cast<double>(report.ticks) / seconds : 0.0);
  if (!report.failure.empty()) {
    return 1;
  }
  if (report.highestLevel < expectLevel) {
    std::printf("FAILED: no game reached level %d\n", expectLevel);
    return 1;
  }
  return 0;
}
