#pragma once

// What the benchmarks share: a game on the headless backend in a scratch directory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace vorlix::bench {

// A fresh program on the headless backend whose files go to `directory`.
struct FreshGame {
  explicit FreshGame(const std::string& directory) : platform(host, directory) {}
  HeadlessHost host;
  Platform platform;
  Game game{platform};
};

// The same in a scratch directory of its own.
struct HeadlessGame {
  ScratchDirectory directory;
  FreshGame fresh{directory.path()};
  HeadlessHost& host = fresh.host;
  Platform& platform = fresh.platform;
  Game& game = fresh.game;
};

// For the short benchmarks of the picture. This machine's cores run at one of two speeds some
// 40 % apart, and switch between them over seconds whatever the program does (the virtual
// machine shares its host); a single figure is the speed the core had at that moment. So each
// is taken nine times over a few seconds, and the fastest ("_min") is the figure to compare:
// noise only ever adds time. The median and the spread ("_cv") are printed with it.
inline void takeTheFastest(benchmark::internal::Benchmark* b) {
  b->Repetitions(9)->MinTime(0.1)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
      });
}

}  // namespace vorlix::bench
