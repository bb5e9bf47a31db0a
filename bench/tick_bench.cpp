// The cost of one tick of play on the headless backend, with the man and the seeker moving.

#include <benchmark/benchmark.h>

#include <chrono>

#include "played_board.h"

namespace vorlix::bench {
namespace {

// One iteration is one tick; only the tick itself is timed, not the automatic player that
// chooses its key nor the set-up of a new screen after a completed board or a catch.
void BM_Tick(benchmark::State& state) {
  PlayedBoard board(static_cast<int>(state.range(0)));
  double seconds = 0;
  for (auto _ : state) {
    board.startScreenIfOver();  // the same level again, on a fresh board
    const auto begin = std::chrono::steady_clock::now();
    playTick(board.game());
    const auto end = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(end - begin).count();
    seconds += elapsed;
    state.SetIterationTime(elapsed);
    board.steer();
  }
  state.counters["ticks_per_s"] =
      seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["screens"] = static_cast<double>(board.screens());
}
BENCHMARK(BM_Tick)->Arg(1)->Arg(15)->ArgName("level")->UseManualTime()->MinTime(2.0);

}  // namespace
}  // namespace vorlix::bench
