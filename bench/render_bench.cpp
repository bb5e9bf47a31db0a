// Turning the screen into the window's pixels, per frame: the 320x200 four-colour graphics
// screen with a board on it, and the 40- and 80-column text screens full of text. The windowed
// game turns the screen into 24-bit RGB (the format of its texture) with Screen::renderRgb;
// without a graphics card it then scales that picture to the window on the processor. In play
// a tick changes a few rows, and only those are converted and scaled again: the last line
// times that, a tick of play at a time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "hosts/realtime/scaling.h"
#include "hosts/realtime/screen_picture.h"
#include "played_board.h"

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
BENCHMARK(BM_RenderGraphics)->Unit(benchmark::kMicrosecond)->Apply(takeTheFastest);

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
BENCHMARK(BM_RenderText)
    ->Arg(40)
    ->Arg(80)
    ->ArgName("columns")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(takeTheFastest);

// The picture without a graphics card: the screen to RGB, then blown up and smoothed into a
// 1280x960 window, the whole frame.
void BM_ScaleToWindow(benchmark::State& state) {
  HeadlessGame hg;
  const int columns = static_cast<int>(state.range(0));
  if (columns == 0) {
    drawBoard(hg);
  } else {
    fillText(hg.platform.screen(), columns);
  }
  const Screen& screen = hg.platform.screen();
  const int width = screen.pixelWidth();
  const PictureLayout layout = layoutPicture(1280, 960, width, Screen::kHeight);
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint32_t> window(static_cast<std::size_t>(layout.place.w) * layout.place.h);
  SharpScaler scaler;
  for (auto _ : state) {
    screen.renderRgb(rgb);
    scaler.scale(rgb.data(), width, Screen::kHeight, layout.scaleX, layout.scaleY, window.data(),
                 layout.place.w, layout.place.h, layout.place.w);
    benchmark::DoNotOptimize(window.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// 0: the graphics screen; 40, 80: the text screens.
BENCHMARK(BM_ScaleToWindow)
    ->Arg(0)
    ->Arg(40)
    ->Arg(80)
    ->ArgName("columns")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(takeTheFastest);

// The picture of one tick of play into a window of the given size, without a graphics card:
// the rows the tick drew on converted again and compared, and the pixels that differ scaled
// into the window. The tick itself (the automatic player steering) is not timed.
void BM_PictureOfATick(benchmark::State& state) {
  PlayedBoard board(1);
  const Screen& screen = board.screen();
  const PictureLayout layout = layoutPicture(
      static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 320, Screen::kHeight);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(layout.place.w) * layout.place.h);
  ScreenPicture picture;
  SharpScaler scaler;
  std::size_t pixels = 0;
  for (auto _ : state) {
    board.startScreenIfOver();
    playTick(board.game());
    board.steer();
    const auto begin = std::chrono::steady_clock::now();
    if (picture.update(screen, std::nullopt)) {
      for (const PixelRect& rect : scaler.scaleChanged(
               picture.rgb().data(), picture.width(), Screen::kHeight, layout.scaleX, layout.scaleY,
               window.data(), layout.place.w, layout.place.h, layout.place.w,
               picture.whole() ? nullptr : &picture.changes())) {
        pixels += static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h);
      }
    }
    benchmark::DoNotOptimize(window.data());
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  state.counters["window_pixels_a_tick"] =
      static_cast<double>(pixels) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PictureOfATick)
    ->Args({1280, 960})
    ->Args({2560, 1600})
    ->ArgNames({"w", "h"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply(takeTheFastest);

}  // namespace
}  // namespace vorlix::bench
