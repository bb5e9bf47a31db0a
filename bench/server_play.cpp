// The shared table's cost of trust: a ten-minute run's replay checked and played again by the
// server, on one core. Its rate is the replays of ten-minute runs one core plays a second.

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "play/verify.h"
#include "support/file_bytes.h"

namespace vorlix::bench {
namespace {

void BM_ServerPlaysATenMinuteRun(benchmark::State& state) {
  const std::string text = fileBytes(VORLIX_SOURCE_DIR "/bench/replays/ten-minutes.replay");
  std::size_t games = 0;
  for (auto _ : state) {
    auto verified = verifyReplay(text, PlayLimits{});
    if (!std::holds_alternative<VerifiedRun>(verified)) {
      state.SkipWithError(std::get<Refusal>(verified).message.c_str());
      break;
    }
    games = std::get<VerifiedRun>(verified).games.size();
  }
  state.counters["games"] = static_cast<double>(games);
  state.counters["replays_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerPlaysATenMinuteRun)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
}  // namespace vorlix::bench
