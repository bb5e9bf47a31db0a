#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"

namespace vorlix {
namespace {

// Where something shows on the graphics screen: its first and last rows and columns.
struct Extent {
  int top = -1, bottom = -1, left = -1, right = -1;
  friend bool operator==(const Extent&, const Extent&) = default;
};

Extent extentOf(const Screen& screen) {
  Extent e;
  const int width = screen.pixelWidth();
  const std::vector<std::uint8_t>& pixels = screen.pixels();
  for (int y = 0; y < Screen::kHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y) * width + x] == 0) {
        continue;
      }
      if (e.top < 0) {
        e.top = y;
      }
      e.bottom = y;
      if (e.left < 0 || x < e.left) {
        e.left = x;
      }
      if (x > e.right) {
        e.right = x;
      }
    }
  }
  return e;
}

// Looks at the screen whenever the game holds still on the clock, and notes for how long.
class WatchingHost : public HeadlessHost {
 public:
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override {
    if (why == WaitReason::Clock) {
      seen.push_back(extentOf(platform_->screen()));
      holds.push_back(untilMicros - nowMicros());
    }
    HeadlessHost::waitUntil(why, untilMicros, keyboard);
  }
  std::vector<Extent> seen;
  std::vector<std::int64_t> holds;
};

TEST(AnimateBanner, RisesThroughThirtySevenPlacesAndLeavesTheScreenBlack) {
  WatchingHost host;
  Platform platform(host);
  Game g(platform);
  g.constants.fieldBottom = 192;
  loadSpriteImages(g);
  const SpriteImage& banner = g.presentation.bannerImage;

  // The banner's own extent within its frame, from a put at the top left corner.
  platform.setScreenMode(1, 1);
  platform.putImageXor(0, 0, banner);
  const Extent inFrame = extentOf(platform.screen());
  ASSERT_GE(inFrame.top, 0);
  platform.putImageXor(0, 0, banner);
  platform.setScreenMode(0);
  platform.printText("menu text");

  animateBanner(g);

  std::vector<Extent> expected;
  for (int y = 182; y >= 2; y -= 5) {
    expected.push_back(
        {y + inFrame.top, y + inFrame.bottom, 84 + inFrame.left, 84 + inFrame.right});
  }
  ASSERT_EQ(expected.size(), 37u);
  EXPECT_EQ(host.seen, expected);
  // Every place is held as long as the others, and the whole rise takes about a second.
  ASSERT_FALSE(host.holds.empty());
  for (std::int64_t hold : host.holds) {
    EXPECT_EQ(hold, host.holds[0]);
  }
  EXPECT_GE(host.nowMicros(), 500'000);
  EXPECT_LE(host.nowMicros(), 2'000'000);
  EXPECT_EQ(platform.screen().mode(), 1);
  EXPECT_EQ(extentOf(platform.screen()), Extent{});
}

}  // namespace
}  // namespace vorlix
