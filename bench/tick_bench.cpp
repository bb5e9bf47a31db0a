// The cost of one tick of play on the headless backend, with the man and the seeker moving.

#include <benchmark/benchmark.h>

#include <chrono>

#include "autoplay/autoplay.h"
#include "bench_support.h"

namespace vorlix::bench {
namespace {

// Screen set-up as the game loop does it; the automatic player's key stands in for the wait
// for the start key.
void startScreen(Game& g, AutoPlayer& player) {
  setUpScreen(g);
  g.platform.keyboard().clear();
  const Key key = player.startKey(g);
  g.flow.typeAheadKey =
      key.extended() ? std::string{'\0', static_cast<char>(key.scan)} : std::string(1, key.ch);
}

// One iteration is one tick; only the tick itself is timed, not the automatic player that
// chooses its key nor the set-up of a new screen after a completed board or a catch.
void BM_Tick(benchmark::State& state) {
  HeadlessGame hg;
  Game& g = hg.game;
  startUp(g);
  g.flow.score = 0;
  g.flow.livesLeft = 2;
  g.flow.level = static_cast<i16>(state.range(0));
  resetBonusBox(g);
  setLevelParameters(g);
  AutoPlayer player(7);
  startScreen(g, player);
  double seconds = 0;
  std::int64_t screens = 1;
  for (auto _ : state) {
    if (g.board.boxesLeft <= 0 || manCaught(g)) {
      startScreen(g, player);  // the same level again, on a fresh board
      ++screens;
    }
    const auto begin = std::chrono::steady_clock::now();
    playTick(g);
    const auto end = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(end - begin).count();
    seconds += elapsed;
    state.SetIterationTime(elapsed);
    if (auto key = player.nextKey(g)) {
      g.platform.keyboard().push(*key);
    }
  }
  state.counters["ticks_per_s"] =
      seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["screens"] = static_cast<double>(screens);
}
BENCHMARK(BM_Tick)->Arg(1)->Arg(15)->ArgName("level")->UseManualTime()->MinTime(2.0);

}  // namespace
}  // namespace vorlix::bench
