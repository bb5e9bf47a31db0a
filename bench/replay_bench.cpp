// A three-minute run recorded in the real window, replayed headless as `vorlix-headless REPLAY`
// plays it: virtual seconds of the recorded run per real second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "hosts/script/script.h"
#include "runner/runner.h"
#include "support/file_bytes.h"

namespace vorlix::bench {
namespace {

// The replay is parsed once, outside the timed loop, only to learn its length; each iteration then
// hands the file's path to the runner.
void BM_ReplayedWindowRun(benchmark::State& state) {
  const std::string replay = VORLIX_SOURCE_DIR "/bench/replays/three-minutes.replay";
  const std::string text = fileBytes(replay);
  const auto parsed = parseScript(text);
  // The order matters: std::get throws unless the variant holds a Script, and back() below needs
  // at least one event.
  if (text.empty() || !std::holds_alternative<Script>(parsed) ||
      std::get<Script>(parsed).events.empty()) {
    state.SkipWithError(("no replay to play in " + replay).c_str());
    return;
  }
  // The last event's time counts as the run's length: 180000 ms gives 180.0 s.
  const double virtualSeconds =
      static_cast<double>(std::get<Script>(parsed).events.back().timeMs) / 1000.0;
  ScratchDirectory dir;
  const std::vector<std::string> args = {"--dir", dir.path(), replay};
  std::ostringstream err;
  for (auto _ : state) {
    if (runHeadless(args, err, err) != 0) {
      state.SkipWithError(("vorlix-headless failed: " + err.str()).c_str());
      break;
    }
  }
  // kIsRate divides by the elapsed time, which UseRealTime makes wall time: 10 iterations of 180 s
  // in 2 s give 900.
  state.counters["virtual_s_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * virtualSeconds, benchmark::Counter::kIsRate);
  state.counters["virtual_s"] = virtualSeconds;
}
BENCHMARK(BM_ReplayedWindowRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlix::bench
