// The blinking text cursor shown while a line is typed.

#include "hosts/realtime/cursor.h"

#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

TEST(TextCursor, BlinksWhereTheNextCharacterGoesWhileALineIsTyped) {
  HeadlessHost host;
  Platform platform(host);
  Screen& screen = platform.screen();
  screen.setScreenMode(0);
  screen.setWidth(40);
  screen.setColour(14, 0);
  screen.locate(25, 22);
  const std::optional<CursorMark> lit = textCursor(screen, true, 0);
  ASSERT_TRUE(lit);
  EXPECT_EQ(*lit, (CursorMark{.x = 168, .y = 198, .width = 8, .height = 2, .colour = 14}));
  EXPECT_TRUE(textCursor(screen, true, kCursorBlinkMicros - 1));
  EXPECT_FALSE(textCursor(screen, true, kCursorBlinkMicros));  // the dark half
  EXPECT_TRUE(textCursor(screen, true, 2 * kCursorBlinkMicros));
  EXPECT_EQ(nextCursorBlink(0), kCursorBlinkMicros);
  EXPECT_EQ(nextCursorBlink(kCursorBlinkMicros), 2 * kCursorBlinkMicros);
  EXPECT_FALSE(textCursor(screen, false, 0));  // no line is typed
  screen.setScreenMode(1, 1);
  EXPECT_FALSE(textCursor(screen, true, 0));  // play has no cursor

  // Drawn over the bottom two pixel rows of its cell only; the screen itself is untouched.
  screen.setScreenMode(0);
  screen.setWidth(40);
  screen.locate(3, 2);
  const std::uint64_t version = screen.version();
  std::vector<std::uint8_t> rgb;
  screen.renderRgb(rgb);
  const std::vector<std::uint8_t> before = rgb;
  drawCursor(*textCursor(screen, true, 0), rgb, screen.pixelWidth());
  EXPECT_EQ(screen.version(), version);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 3;
      const bool inBar = x >= 8 && x < 16 && (y == 22 || y == 23);
      ASSERT_EQ(rgb[at] != before[at] || rgb[at + 1] != before[at + 1], inBar) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vorlix
