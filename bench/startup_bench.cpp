// Start-up to the first menu screen on the headless backend: the program starts, runs its
// start-up and draws the menu; the run ends at its first wait for a key (the sign-in).

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace vorlix::bench {
namespace {

void BM_StartUpToMenu(benchmark::State& state) {
  const ScratchDirectory directory;
  for (auto _ : state) {
    FreshGame fresh(directory.path());
    try {
      runProgram(fresh.game);
    } catch (const ScriptEnded&) {
      // the menu waits for the player's initials
    }
    benchmark::DoNotOptimize(fresh.platform.screen().version());
  }
}
BENCHMARK(BM_StartUpToMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlix::bench
