// The picture in a window or a page: its 4:3 layout, the default window, the sharp scaler and
// the screen picture that converts and scales only what changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/realtime/cursor.h"
#include "hosts/realtime/scaling.h"
#include "hosts/realtime/screen_picture.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

TEST(PictureLayout, Is4By3CentredAndBlownUpToAtLeastItsPlace) {
  struct Case {
    int drawableW, drawableH, screenW;
    PixelRect place;
    int scaleX, scaleY;
  };
  for (const Case& c : {
           Case{1280, 960, 320, {0, 0, 1280, 960}, 4, 5},
           Case{1280, 960, 640, {0, 0, 1280, 960}, 2, 5},
           Case{640, 480, 320, {0, 0, 640, 480}, 2, 3},        // 200 rows to 480: 3, smoothed down
           Case{1920, 1080, 320, {240, 0, 1440, 1080}, 5, 6},  // wide: borders left and right
           Case{1280, 1200, 320, {0, 120, 1280, 960}, 4, 5},   // tall: borders above and below
           Case{2560, 1600, 320, {213, 0, 2133, 1600}, 7, 8},  // high-DPI drawable
           Case{100, 75, 320, {0, 0, 100, 75}, 1, 1},          // smaller than the screen
       }) {
    const PictureLayout layout = layoutPicture(c.drawableW, c.drawableH, c.screenW, 200);
    EXPECT_EQ(layout.place, c.place) << c.drawableW << "x" << c.drawableH;
    EXPECT_EQ(layout.scaleX, c.scaleX) << c.drawableW << "x" << c.drawableH;
    EXPECT_EQ(layout.scaleY, c.scaleY) << c.drawableW << "x" << c.drawableH;
    EXPECT_GE(c.screenW * layout.scaleX, std::min(layout.place.w, c.screenW * layout.scaleX));
  }
}

TEST(PictureLayout, NothingToDrawIntoAndTheLargestTexture) {
  EXPECT_EQ(layoutPicture(0, 0, 320, 200).place, PixelRect{});
  EXPECT_EQ(layoutPicture(1280, -1, 320, 200).place, PixelRect{});
  const PictureLayout capped = layoutPicture(7680, 4320, 640, 200, 4096);
  EXPECT_LE(640 * capped.scaleX, 4096);
  EXPECT_LE(200 * capped.scaleY, 4096);
}

TEST(PictureLayout, WholePixelsAreNeverSmoothed) {
  struct Case {
    int drawableW, drawableH, screenW;
    PixelRect place;
    int scaleX, scaleY;
  };
  for (const Case& c : {
           Case{1600, 1200, 320, {0, 0, 1600, 1200}, 5, 6},  // exactly 4:3 with whole pixels
           Case{1280, 960, 320, {0, 80, 1280, 800}, 4, 4},   // 4.8 rows a row: 4, black bands
           Case{1280, 960, 640, {0, 80, 1280, 800}, 2, 4},
           Case{1920, 1080, 320, {320, 40, 1280, 1000}, 4, 5},
           Case{300, 200, 320, {0, 0, 300, 200}, 1, 1},  // too small for one: cut, not shrunk
       }) {
    const PictureLayout layout =
        layoutPicture(c.drawableW, c.drawableH, c.screenW, 200, 8192, true);
    EXPECT_EQ(layout.place, c.place) << c.drawableW << "x" << c.drawableH;
    EXPECT_EQ(layout.scaleX, c.scaleX) << c.drawableW << "x" << c.drawableH;
    EXPECT_EQ(layout.scaleY, c.scaleY) << c.drawableW << "x" << c.drawableH;
  }
}

TEST(DefaultWindow, LargestMultipleThatFitsWithTheFrameAndPanels) {
  struct Case {
    int usableW, usableH, screenH;
    FrameExtents frame;
    WindowSize expected;
  };
  for (const Case& c : {
           // 1920 x 1200 with a 30-pixel title bar: 1600 x 1200 would put row 25 off the screen.
           Case{1920, 1200, 1200, {0, 0, 30, 0}, {1280, 960}},
           Case{1920, 1200, 1200, {}, {1600, 1200}},  // no frame at all: it fits exactly
           // A panel of 40 pixels at the top and a frame of 4 round, a title bar of 24.
           Case{1920, 1160, 1200, {4, 4, 24, 4}, {1280, 960}},
           Case{1920, 1080, 1080, {1, 1, 29, 1}, {1280, 960}},
           Case{2560, 1440, 1440, {0, 0, 37, 0}, {1600, 1200}},
           Case{1284, 992, 992, {2, 2, 30, 2}, {1280, 960}},  // just fits
           Case{1284, 991, 991, {2, 2, 30, 2}, {960, 720}},   // a pixel short
           // Usable bounds that claim more than the screen still give a window on the screen.
           Case{1920, 1300, 1080, {0, 0, 30, 0}, {1280, 960}},
           Case{640, 480, 480, {0, 0, 30, 0}, {320, 240}},  // a small screen: never taller
           Case{200, 100, 100, {}, {320, 240}},             // 320 x 240 at the least
       }) {
    EXPECT_EQ(defaultWindowSize(c.usableW, c.usableH, c.screenH, c.frame), c.expected)
        << c.usableW << "x" << c.usableH << " screen " << c.screenH;
  }
}

// A screen whose rows are black and white by turns, three bytes a pixel.
std::vector<std::uint8_t> stripes(int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0);
  for (int y = 1; y < height; y += 2) {
    std::fill_n(rgb.begin() + static_cast<std::ptrdiff_t>(y) * width * 3, width * 3, 0xFF);
  }
  return rgb;
}

TEST(SharpScaler, WholeMultiplesAreCopiesOfTheScreenPixels) {
  std::vector<std::uint8_t> rgb(std::size_t{320} * 200 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] = static_cast<std::uint8_t>(i * 7 % 251);
  }
  std::vector<std::uint32_t> out(std::size_t{640} * 400);
  SharpScaler scaler;
  scaler.scale(rgb.data(), 320, 200, 2, 2, out.data(), 640, 400, 640);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y / 2) * 320 + x / 2) * 3];
      const std::uint32_t expected = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
      ASSERT_EQ(out[static_cast<std::size_t>(y) * 640 + x], expected) << x << "," << y;
    }
  }
}

TEST(SharpScaler, EveryScreenRowGetsTheSameShareAndOnlyEdgesAreMixed) {
  // 200 rows shown 960 high: each row is 4.8 output rows, so 3 or 4 pure rows and the mixed
  // rows between; no row may come out doubled while its neighbour does not.
  const std::vector<std::uint8_t> rgb = stripes(320, 200);
  const PictureLayout layout = layoutPicture(1280, 960, 320, 200);
  std::vector<std::uint32_t> out(std::size_t{1280} * 960);
  SharpScaler scaler;
  scaler.scale(rgb.data(), 320, 200, layout.scaleX, layout.scaleY, out.data(), 1280, 960, 1280);
  std::vector<int> pureRows(200, 0);
  int mixed = 0;
  for (int y = 0; y < 960; ++y) {
    const std::uint32_t* row = &out[static_cast<std::size_t>(y) * 1280];
    ASSERT_TRUE(std::all_of(row, row + 1280, [&](std::uint32_t v) { return v == row[0]; }));
    const std::uint32_t v = row[0];
    const int sourceRow = std::min(199, y * 200 / 960);
    if (v == 0 || v == 0xFFFFFF) {
      ++pureRows[static_cast<std::size_t>(sourceRow)];
      EXPECT_EQ(v == 0xFFFFFF, sourceRow % 2 == 1) << y;
    } else {
      ++mixed;
      EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);  // a grey between the two
    }
  }
  for (int r = 0; r < 200; ++r) {
    EXPECT_GE(pureRows[static_cast<std::size_t>(r)], 3) << r;
    EXPECT_LE(pureRows[static_cast<std::size_t>(r)], 5) << r;
  }
  EXPECT_LT(mixed, 200);
}

TEST(SharpScaler, RedrawsJustTheRowsThatShowAChange) {
  std::vector<std::uint8_t> rgb = stripes(320, 200);
  const PictureLayout layout = layoutPicture(1280, 960, 320, 200);
  std::vector<std::uint32_t> out(std::size_t{1280} * 960);
  SharpScaler scaler;
  scaler.scale(rgb.data(), 320, 200, layout.scaleX, layout.scaleY, out.data(), 1280, 960, 1280);
  // Screen row 100 turns red.
  for (int x = 0; x < 320; ++x) {
    rgb[(std::size_t{100} * 320 + static_cast<std::size_t>(x)) * 3 + 0] = 0xFF;
    rgb[(std::size_t{100} * 320 + static_cast<std::size_t>(x)) * 3 + 1] = 0;
    rgb[(std::size_t{100} * 320 + static_cast<std::size_t>(x)) * 3 + 2] = 0;
  }
  std::vector<RowSpan> changes(200);
  changes[100] = {0, 320};
  const std::vector<PixelRect> rects = scaler.scaleChanged(
      rgb.data(), 320, 200, layout.scaleX, layout.scaleY, out.data(), 1280, 960, 1280, &changes);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_LE(rects[0].y, 480);  // row 100 is shown from 480 to 484.8
  EXPECT_GE(rects[0].y + rects[0].h, 485);
  EXPECT_LE(rects[0].h, 7);
  EXPECT_EQ(rects[0].w, 1280);
  std::vector<std::uint32_t> whole(std::size_t{1280} * 960);
  scaler.scale(rgb.data(), 320, 200, layout.scaleX, layout.scaleY, whole.data(), 1280, 960, 1280);
  EXPECT_EQ(out, whole);
}

// The window's picture path as a whole: the screen's marked rows converted again, compared,
// and scaled where they differ. After any run of drawing, cursor blinks and changes of mode,
// the picture must be what converting and scaling the whole screen gives, and nothing outside
// the rectangles handed out may have changed.
TEST(ScreenPicture, OnlyWhatChangedIsConvertedAndScaledYetThePictureIsWhole) {
  for (const WindowSize window : {WindowSize{960, 720}, WindowSize{160, 120}}) {
    HeadlessHost host;
    Platform platform(host);
    Screen& screen = platform.screen();
    ScreenPicture picture;
    SharpScaler scaler;
    std::vector<std::uint32_t> out;
    PictureLayout layout;
    std::srand(7);
    auto roll = [](int n) { return std::rand() % n; };
    for (int step = 0; step < 80; ++step) {
      // A change to the screen, now and then none at all, or one drawn and drawn back.
      const int what = roll(12);
      if (what == 0) {
        screen.setScreenMode(roll(3));
      } else if (screen.mode() == Screen::kTextMode) {
        screen.setColour(roll(16), roll(8));
        screen.locate(1 + roll(25), 1 + roll(screen.textColumns()));
        screen.printText(std::string(static_cast<std::size_t>(1 + roll(6)), 'A' + roll(26)),
                         roll(4) == 0);
      } else if (what < 5) {
        const int x = roll(screen.pixelWidth());
        const int y = roll(200);
        screen.fillBox(x, y, x + roll(12), y + roll(9), roll(4));
      } else if (what < 8) {
        screen.drawLine(roll(screen.pixelWidth()), roll(200), roll(screen.pixelWidth()), roll(200),
                        roll(4));
      } else if (what < 10) {
        const int x = roll(screen.pixelWidth() - 4);
        screen.fillBox(x, 20, x + 3, 22, 3);
        screen.fillBox(x, 20, x + 3, 22, screen.readPixel(x, 21) == 3 ? 3 : 0);
      } else {
        screen.locate(25, 1 + roll(screen.textColumns() - 5));
        screen.printText("12345", false);
      }
      std::optional<CursorMark> cursor;
      if (screen.mode() == Screen::kTextMode && roll(2) == 0) {
        cursor = CursorMark{
            .x = 8 * roll(screen.textColumns()), .y = 8 * roll(25) + 6, .colour = roll(16)};
      }

      const bool changed = picture.update(screen, cursor);
      std::vector<std::uint8_t> expected;
      screen.renderRgb(expected);
      if (cursor) {
        drawCursor(*cursor, expected, screen.pixelWidth());
      }
      ASSERT_EQ(picture.rgb(), expected) << "step " << step;
      ASSERT_EQ(picture.width(), screen.pixelWidth());
      layout = layoutPicture(window.width, window.height, picture.width(), 200);
      const auto outSize = static_cast<std::size_t>(layout.place.w) * layout.place.h;
      const bool whole = picture.whole() || out.size() != outSize;
      out.resize(outSize);
      const std::vector<std::uint32_t> before = out;
      if (!changed && !whole) {
        continue;
      }
      const std::vector<PixelRect> rects = scaler.scaleChanged(
          picture.rgb().data(), picture.width(), 200, layout.scaleX, layout.scaleY, out.data(),
          layout.place.w, layout.place.h, layout.place.w, whole ? nullptr : &picture.changes());
      std::vector<std::uint32_t> fresh(outSize);
      SharpScaler().scale(expected.data(), picture.width(), 200, layout.scaleX, layout.scaleY,
                          fresh.data(), layout.place.w, layout.place.h, layout.place.w);
      ASSERT_EQ(out, fresh) << window.width << " wide, step " << step;
      if (whole) {
        continue;
      }
      std::vector<std::uint8_t> inside(outSize, 0);
      for (const PixelRect& r : rects) {
        for (int y = r.y; y < r.y + r.h; ++y) {
          std::fill_n(inside.begin() + static_cast<std::ptrdiff_t>(y) * layout.place.w + r.x, r.w,
                      std::uint8_t{1});
        }
      }
      std::size_t outside = 0;
      for (std::size_t at = 0; at < outSize; ++at) {
        outside += out[at] != before[at] && inside[at] == 0 ? 1 : 0;
      }
      ASSERT_EQ(outside, 0u) << "pixels changed outside the rectangles, step " << step;
    }
  }
}

TEST(ScreenPicture, TellsExactlyThePixelsThatDiffer) {
  HeadlessHost host;
  Platform platform(host);
  Screen& screen = platform.screen();
  screen.setScreenMode(1);
  ScreenPicture picture;
  ASSERT_TRUE(picture.update(screen, std::nullopt));
  EXPECT_TRUE(picture.whole());
  // A figure on row 40 and one further right on the same rows: one span from the first
  // changed pixel to the last.
  screen.fillBox(30, 40, 33, 41, 2);
  screen.fillBox(200, 41, 201, 41, 1);
  ASSERT_TRUE(picture.update(screen, std::nullopt));
  EXPECT_FALSE(picture.whole());
  EXPECT_EQ(picture.changes()[40], (RowSpan{30, 34}));
  EXPECT_EQ(picture.changes()[41], (RowSpan{30, 202}));
  EXPECT_TRUE(picture.changes()[42].empty());
  EXPECT_FALSE(picture.update(screen, std::nullopt));  // nothing new
  // Painted over in the colour it had: drawn on, but nothing to see.
  screen.fillBox(30, 40, 33, 41, 2);
  EXPECT_TRUE(picture.outdated(screen, std::nullopt));
  EXPECT_FALSE(picture.update(screen, std::nullopt));
  // The cursor alone: the rows under it as it was and as it is.
  screen.setScreenMode(0);
  screen.setWidth(40);
  ASSERT_TRUE(picture.update(screen, std::nullopt));
  const CursorMark here{.x = 16, .y = 22};
  ASSERT_TRUE(picture.update(screen, here));
  EXPECT_EQ(picture.changes()[22], (RowSpan{16, 24}));
  EXPECT_EQ(picture.changes()[23], (RowSpan{16, 24}));
  const CursorMark there{.x = 24, .y = 22};
  ASSERT_TRUE(picture.update(screen, there));
  EXPECT_EQ(picture.changes()[22], (RowSpan{16, 32}));
  ASSERT_TRUE(picture.update(screen, std::nullopt));  // the blink's dark half
  EXPECT_EQ(picture.changes()[23], (RowSpan{24, 32}));
}

}  // namespace
}  // namespace vorlix
