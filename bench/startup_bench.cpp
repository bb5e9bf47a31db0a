// Start-up to the first menu screen on the headless backend: the program starts, runs its
// start-up and draws the menu; the run ends at its first wait for a key (the sign-in).

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace vorlix::bench {
namespace {

void BM_StartUpToMenu(benchmark::State& state) {
  for (auto _ : state) {
    HeadlessGame hg;
    try {
      runProgram(hg.game);
    } catch (const ScriptEnded&) {
      // the menu waits for the player's initials
    }
    benchmark::DoNotOptimize(hg.platform.screen().version());
  }
}
BENCHMARK(BM_StartUpToMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlix::bench
