// A whole scripted game through the runner of vorlix-headless: sign-in, menu, play until the
// script ends, as `vorlix-headless SCRIPT` runs it. The figure is virtual seconds of play per
// real second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "runner/runner.h"

namespace vorlix::bench {
namespace {

constexpr int kScriptMs = 180000;  // three minutes of virtual time

// Signs in once the prompt is up, plays, and keeps turning the man; "P" both starts a game
// from the menu and steers down, so a game over is followed by the next game.
std::string gameScript(const std::string& snapshot) {
  std::ostringstream s;
  s << "100 text ABC\n100 key Enter\n600 key P\n900 key Right\n";
  const char* turns[] = {"Right", "P", "Left", "Up", "Down", "Space", "Right", "P"};
  int n = 0;
  for (int t = 1400; t < kScriptMs; t += 450) s << t << " key " << turns[n++ % 8] << "\n";
  if (!snapshot.empty()) s << kScriptMs - 1 << " json " << snapshot << "\n";
  s << kScriptMs << " end\n";
  return s.str();
}

void BM_HeadlessScriptedGame(benchmark::State& state) {
  ScratchDirectory dir;
  std::ostringstream err;
  // Once beforehand, with a snapshot at the end: the run must really have played.
  const std::string checked = dir.path() + "/checked.script";
  const std::string snapshot = dir.path() + "/end.json";
  std::ofstream(checked) << gameScript("end.json");
  // A snapshot goes below the folder the runner starts in.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const int status = runHeadless({"--dir", dir.path(), checked}, err, err);
  std::filesystem::current_path(was);
  if (status != 0) {
    state.SkipWithError(("vorlix-headless failed: " + err.str()).c_str());
    return;
  }
  const auto end = nlohmann::json::parse(std::ifstream(snapshot));
  const auto ticks = end.at("ticks").get<std::int64_t>();
  if (ticks < 1000 || end.at("timeMs").get<std::int64_t>() < kScriptMs - 1) {
    state.SkipWithError("the scripted game did not play");
    return;
  }

  const std::string script = dir.path() + "/game.script";
  std::ofstream(script) << gameScript("");
  const std::vector<std::string> args = {"--dir", dir.path(), script};
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir.path() + "/VORLIX.HS");
    state.ResumeTiming();
    if (runHeadless(args, err, err) != 0) {
      state.SkipWithError(("vorlix-headless failed: " + err.str()).c_str());
      break;
    }
  }
  state.counters["virtual_s_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kScriptMs / 1000.0, benchmark::Counter::kIsRate);
  state.counters["ticks_per_game"] = static_cast<double>(ticks);
}
BENCHMARK(BM_HeadlessScriptedGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlix::bench
