// Turning the screen into the window's pixels, per frame: the 320x200 four-colour graphics
// screen with a board on it, and the 40- and 80-column text screens full of text.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"

namespace vorlix::bench {
namespace {

// A board of level 15 with the status line, as during play.
void drawBoard(HeadlessGame& hg) {
  Game& g = hg.game;
  startUp(g);
  g.flow.level = 15;
  setLevelParameters(g);
  setUpBoard(g);
  showStatusLine(g);
  drawMan(g);
  drawSeeker(g);
}

void fillText(Screen& screen, int columns) {
  screen.setScreenMode(0);
  screen.setWidth(columns);
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.setColour(row % 16, (row / 3) % 8);
    screen.locate(row, 1);
    std::string line;
    for (int c = 0; c < columns - 1; ++c) {
      line += static_cast<char>('A' + (row + c) % 26);
    }
    screen.printText(line, false);
  }
}

void BM_RenderGraphics(benchmark::State& state) {
  HeadlessGame hg;
  drawBoard(hg);
  std::vector<std::uint8_t> rgb;
  for (auto _ : state) {
    hg.platform.screen().renderRgb(rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderGraphics)->Unit(benchmark::kMicrosecond);

void BM_RenderText(benchmark::State& state) {
  Screen screen;
  fillText(screen, static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> rgb;
  for (auto _ : state) {
    screen.renderRgb(rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderText)->Arg(40)->Arg(80)->ArgName("columns")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorlix::bench
