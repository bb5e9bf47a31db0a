// The window's notices over the picture: read back from the pixels with the game's own font,
// they say what they were given, whole, at every size of window, inside the window.

#include "hosts/window/notice_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font.h"

namespace vorlix {
namespace {

constexpr std::uint32_t kBack = 0x000000;

// The text of the box, line after line, read with the font: every block of scale x scale
// window pixels must be one colour, and every glyph one of the font's.
std::vector<std::string> readBox(const NoticeBox& box) {
  const int s = box.scale;
  const int w = box.place.w / s;
  const int h = box.place.h / s;
  EXPECT_EQ(box.place.w % s, 0);
  EXPECT_EQ(box.place.h % s, 0);
  std::vector<std::uint32_t> small(static_cast<std::size_t>(w * h));
  for (int y = 0; y < box.place.h; ++y) {
    for (int x = 0; x < box.place.w; ++x) {
      const std::uint32_t pixel = box.pixels[static_cast<std::size_t>(y * box.place.w + x)];
      std::uint32_t& cell = small[static_cast<std::size_t>((y / s) * w + x / s)];
      if (x % s == 0 && y % s == 0) {
        cell = pixel;
      } else if (cell != pixel) {
        ADD_FAILURE() << "a font pixel is not whole at " << x << "," << y;
        return {};
      }
    }
  }
  const auto lit = [&](int x, int y) {
    const std::uint32_t p = small[static_cast<std::size_t>(y * w + x)];
    return p != kBack;
  };
  const int frame = 4;
  const int textW = w - 2 * frame;
  std::vector<std::string> lines;
  for (int top = frame; top + 8 <= h - frame; top += 10) {
    // The line is centred: its length decides where it starts; the one that reads whole wins.
    std::string best;
    for (int length = textW / 8; length >= 1; --length) {
      const int left = frame + (textW - length * 8) / 2;
      std::string text;
      bool whole = true;
      for (int c = 0; c < length && whole; ++c) {
        bool found = false;
        for (int ch = 32; ch <= 126 && !found; ++ch) {
          const auto& rows = glyphRows(static_cast<unsigned char>(ch));
          bool same = true;
          for (int y = 0; y < 8 && same; ++y) {
            for (int x = 0; x < 8 && same; ++x) {
              same = lit(left + c * 8 + x, top + y) ==
                     ((rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0);
            }
          }
          if (same) {
            text += static_cast<char>(ch);
            found = true;
          }
        }
        whole = found;
      }
      if (whole && !text.empty() && text.front() != ' ' && text.back() != ' ') {
        best = text;
        break;
      }
    }
    lines.push_back(best);
  }
  return lines;
}

// The lines' characters but the blanks, which a wrap takes out or a long word's cut leaves out.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) {
    for (const char c : line) {
      if (c != ' ') {
        all += c;
      }
    }
  }
  return all;
}

TEST(NoticeOverlay, ReadsAsGivenAndFitsAtEverySize) {
  struct Case {
    int windowW, windowH;
    PixelRect picture;
    int smallestScale;
  };
  const Case cases[] = {
      {160, 120, {0, 0, 160, 120}, 1},        // the smallest window
      {640, 480, {0, 0, 640, 480}, 1},        //
      {1280, 960, {0, 0, 1280, 960}, 4},      //
      {1920, 1080, {240, 0, 1440, 1080}, 4},  // fullscreen, black at the sides
      {3840, 2160, {480, 0, 2880, 2160}, 9},  //
      {300, 1000, {0, 387, 300, 225}, 1},     // a tall narrow window
  };
  const std::vector<std::vector<std::string>> noticeSets = {
      {"volume 70%"},
      {"PAUSED - any key plays on"},
      {"REPLAY",
       "scores not saved: Permission denied, the folder /home/player/.local/share/vorlix "
       "is read-only"},
  };
  for (const Case& c : cases) {
    for (const auto& notices : noticeSets) {
      const std::optional<NoticeBox> box = noticeBox(notices, c.picture, c.windowW, c.windowH);
      ASSERT_TRUE(box) << c.windowW << "x" << c.windowH;
      EXPECT_GE(box->scale, c.smallestScale);
      EXPECT_GE(box->place.x, c.picture.x);
      EXPECT_LE(box->place.x + box->place.w, c.picture.x + c.picture.w);
      EXPECT_GE(box->place.y, 0);
      EXPECT_LE(box->place.y + box->place.h, c.windowH);
      // Above the game's message row, where its prompts are.
      EXPECT_LE(box->place.y + box->place.h, c.picture.y + c.picture.h * 192 / 200);
      EXPECT_EQ(joined(readBox(*box)), joined(notices)) << c.windowW << "x" << c.windowH;
    }
  }
  EXPECT_FALSE(noticeBox({}, {0, 0, 640, 480}, 640, 480));
}

TEST(NoticeOverlay, IsDrawnIntoTheWindowsPixelsCutToTheWindow) {
  std::optional<NoticeBox> box = noticeBox({"sound off"}, {0, 0, 640, 480}, 640, 480);
  ASSERT_TRUE(box);
  std::vector<std::uint32_t> window(200 * 100, 0x123456);
  box->place.x = 150;  // half of it outside on the right, the rest below
  box->place.y = 90;
  drawNoticeBox(*box, window.data(), 200, 200, 100);
  EXPECT_EQ(window[0], 0x123456u);
  EXPECT_EQ(window[90 * 200 + 149], 0x123456u);
  EXPECT_EQ(window[90 * 200 + 150], box->pixels[0]);
  EXPECT_EQ(window[99 * 200 + 199], box->pixels[static_cast<std::size_t>(9 * box->place.w + 49)]);
}

}  // namespace
}  // namespace vorlix
