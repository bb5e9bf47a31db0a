// The window backend's own arithmetic: picture layout, keys and the tone synthesiser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/cursor.h"
#include "hosts/window/icon.h"
#include "hosts/window/keys.h"
#include "hosts/window/scaling.h"
#include "hosts/window/screen_picture.h"
#include "hosts/window/speaker.h"
#include "hosts/window/synth.h"
#include "hosts/window/volume.h"

namespace vorlix {
namespace {

// ---------------------------------------------------------------- picture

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

// ---------------------------------------------------------------- keys

Key ext(std::uint8_t code) {
  return Key{0, code};
}
Key chr(char c) {
  return Key{c, 0};
}

TEST(KeyDown, GivesThePcKeys) {
  struct Case {
    PhysicalKey key;
    bool numLock;
    std::optional<Key> expected;
  };
  for (const Case& c : {
           Case{PhysicalKey::Up, false, ext(72)},
           Case{PhysicalKey::Left, false, ext(75)},
           Case{PhysicalKey::Right, false, ext(77)},
           Case{PhysicalKey::Down, false, ext(80)},
           Case{PhysicalKey::Home, false, ext(71)},
           Case{PhysicalKey::End, false, ext(79)},
           Case{PhysicalKey::PageUp, false, ext(73)},
           Case{PhysicalKey::PageDown, false, ext(81)},
           Case{PhysicalKey::Insert, false, ext(82)},
           Case{PhysicalKey::Delete, false, ext(83)},
           Case{PhysicalKey::F1, false, ext(59)},
           Case{PhysicalKey::F10, false, ext(68)},
           Case{PhysicalKey::Return, false, chr(13)},
           Case{PhysicalKey::KeypadEnter, true, chr(13)},
           Case{PhysicalKey::Space, false, chr(32)},
           Case{PhysicalKey::Backspace, false, chr(8)},
           Case{PhysicalKey::Escape, false, chr(27)},
           Case{PhysicalKey::Tab, false, chr(9)},
           // The keypad: digits with Num Lock, the keys printed on it without.
           Case{PhysicalKey::Keypad8, true, chr('8')},
           Case{PhysicalKey::Keypad8, false, ext(72)},
           Case{PhysicalKey::Keypad4, false, ext(75)},
           Case{PhysicalKey::Keypad6, false, ext(77)},
           Case{PhysicalKey::Keypad2, false, ext(80)},
           Case{PhysicalKey::Keypad0, true, chr('0')},
           Case{PhysicalKey::Keypad0, false, ext(82)},
           Case{PhysicalKey::KeypadPeriod, false, ext(83)},
           Case{PhysicalKey::KeypadPeriod, true, chr('.')},
           Case{PhysicalKey::Keypad5, false, {}},
           Case{PhysicalKey::Other, false, {}},
       }) {
    const KeyOutcome outcome = keyDown({.key = c.key, .numLock = c.numLock});
    EXPECT_EQ(outcome.key, c.expected) << static_cast<int>(c.key) << " num lock " << c.numLock;
    EXPECT_EQ(outcome.shortcut, Shortcut::None);
    // A key given here must not come a second time as text; a letter comes only as text.
    EXPECT_EQ(outcome.dropText, c.expected.has_value() || c.key == PhysicalKey::Keypad5);
  }
}

TEST(KeyDown, FullscreenKeysNeverReachTheGame) {
  for (const KeyDown press :
       {KeyDown{.key = PhysicalKey::F11}, KeyDown{.key = PhysicalKey::Return, .alt = true},
        KeyDown{.key = PhysicalKey::KeypadEnter, .alt = true}}) {
    const KeyOutcome outcome = keyDown(press);
    EXPECT_EQ(outcome.shortcut, Shortcut::Fullscreen);
    EXPECT_FALSE(outcome.key);
    EXPECT_TRUE(outcome.dropText);
  }
  // Held down, F11 does not flicker the window in and out of fullscreen.
  EXPECT_EQ(keyDown({.key = PhysicalKey::F11, .repeat = true}).shortcut, Shortcut::None);
}

TEST(KeyDown, VolumeAndPauseShortcutsNeverReachTheGame) {
  struct Case {
    KeyDown press;
    Shortcut expected;
  };
  for (const Case& c : {
           Case{{.key = PhysicalKey::F12}, Shortcut::Mute},
           Case{{.key = PhysicalKey::F12, .repeat = true}, Shortcut::None},  // once a press
           Case{{.ctrl = true, .symbol = '-'}, Shortcut::VolumeDown},
           Case{{.repeat = true, .ctrl = true, .symbol = '-'}, Shortcut::VolumeDown},  // held
           Case{{.ctrl = true, .symbol = '+'}, Shortcut::VolumeUp},
           Case{{.ctrl = true, .symbol = '='}, Shortcut::VolumeUp},  // plus without Shift
           Case{{.key = PhysicalKey::KeypadMinus, .ctrl = true}, Shortcut::VolumeDown},
           Case{{.key = PhysicalKey::KeypadPlus, .ctrl = true}, Shortcut::VolumeUp},
           Case{{.key = PhysicalKey::Pause}, Shortcut::Pause},
           Case{{.key = PhysicalKey::Pause, .repeat = true}, Shortcut::None},
       }) {
    const KeyOutcome outcome = keyDown(c.press);
    EXPECT_EQ(outcome.shortcut, c.expected) << static_cast<int>(c.press.key) << c.press.symbol;
    EXPECT_FALSE(outcome.key);
    EXPECT_TRUE(outcome.dropText);
  }
  // Without Ctrl, minus and plus are the characters they always were.
  for (const KeyDown press : {KeyDown{.symbol = '-'}, KeyDown{.key = PhysicalKey::KeypadPlus}}) {
    const KeyOutcome outcome = keyDown(press);
    EXPECT_EQ(outcome.shortcut, Shortcut::None);
    EXPECT_FALSE(outcome.dropText);  // its text is the key
  }
}

TEST(KeyDown, ExtraKeysSteerDuringPlayOnly) {
  const KeyBindings wasd = {
      {'w', ext(72)}, {'a', ext(75)}, {'s', ext(80)}, {'d', ext(77)}, {'e', chr(' ')}};
  EXPECT_EQ(keyDown({.symbol = 'w'}, wasd).key, ext(72));
  EXPECT_EQ(keyDown({.symbol = 'd'}, wasd).key, ext(77));
  EXPECT_EQ(keyDown({.symbol = 'e'}, wasd).key, chr(' '));
  EXPECT_TRUE(keyDown({.symbol = 'w'}, wasd).dropText);  // not a "w" as well
  EXPECT_FALSE(keyDown({.repeat = true, .symbol = 'w'}, wasd).key);
  // At the menu and the sign-in the letters are letters: initials such as WAS still type.
  const KeyOutcome typed = keyDown({.symbol = 'w', .onTextScreen = true}, wasd);
  EXPECT_FALSE(typed.key);
  EXPECT_FALSE(typed.dropText);
  // A letter not bound, and the game's own keys, are as ever.
  EXPECT_FALSE(keyDown({.symbol = 'q'}, wasd).key);
  EXPECT_EQ(keyDown({.key = PhysicalKey::Up}, wasd).key, ext(72));
  EXPECT_FALSE(keyDown({.ctrl = true, .symbol = 'w'}, wasd).key);
}

TEST(KeyDown, HeldKeysAreNotRepeatedSaveBackspaceInALine) {
  EXPECT_FALSE(keyDown({.key = PhysicalKey::Right, .repeat = true}).key);
  const KeyOutcome letter = keyDown({.key = PhysicalKey::Other, .repeat = true});
  EXPECT_FALSE(letter.key);
  EXPECT_TRUE(letter.dropText);  // the repeated text of a held letter is dropped too
  EXPECT_FALSE(keyDown({.key = PhysicalKey::Backspace, .repeat = true}).key);
  EXPECT_EQ(keyDown({.key = PhysicalKey::Backspace, .repeat = true, .lineEditing = true}).key,
            chr(8));
  EXPECT_FALSE(keyDown({.key = PhysicalKey::Space, .repeat = true, .lineEditing = true}).key);
}

TEST(TextKeys, PrintableAsciiOnly) {
  EXPECT_EQ(textKeys("aB8 ,"),
            (std::vector<Key>{chr('a'), chr('B'), chr('8'), chr(' '), chr(',')}));
  EXPECT_TRUE(textKeys("\xc3\xa9").empty());  // e acute: no such key on the game's keyboard
  EXPECT_TRUE(textKeys("\x7f").empty());
}

TEST(Gamepad, ButtonsAreSpaceReturnAndArrows) {
  EXPECT_EQ(padButtonDown(PadButton::A), chr(' '));
  EXPECT_EQ(padButtonDown(PadButton::B), chr('\r'));
  EXPECT_EQ(padButtonDown(PadButton::Start), chr('\r'));
  EXPECT_EQ(padButtonDown(PadButton::Up), ext(72));
  EXPECT_EQ(padButtonDown(PadButton::Left), ext(75));
  EXPECT_EQ(padButtonDown(PadButton::Right), ext(77));
  EXPECT_EQ(padButtonDown(PadButton::Down), ext(80));
  EXPECT_FALSE(padButtonDown(PadButton::Other));
}

TEST(Gamepad, StickGivesOneArrowPerNewDirection) {
  StickArrows stick;
  EXPECT_FALSE(stick.moveX(StickArrows::kDeadZone - 1));  // resting drift
  EXPECT_EQ(stick.moveX(20000), ext(77));
  EXPECT_FALSE(stick.moveX(32767));         // held: no repeats
  EXPECT_FALSE(stick.moveY(-15000));        // still mostly right
  EXPECT_EQ(stick.moveY(-32768), ext(72));  // now mostly up
  EXPECT_FALSE(stick.moveX(0));
  EXPECT_FALSE(stick.moveY(0));             // back to rest
  EXPECT_EQ(stick.moveY(-32768), ext(72));  // up again is a new press
  EXPECT_FALSE(stick.moveY(0));
  EXPECT_EQ(stick.moveX(-20000), ext(75));
  EXPECT_FALSE(stick.moveX(0));
  EXPECT_EQ(stick.moveY(20000), ext(80));
}

// ---------------------------------------------------------------- sound

constexpr int kRate = 48000;
constexpr double kPeak = ToneSynth::kAmplitude * 32767.0;

std::vector<std::int16_t> render(ToneSynth& synth, double firstMicros, std::size_t samples) {
  std::vector<std::int16_t> out(samples, 12345);
  synth.render(firstMicros, out);
  return out;
}

// Sign changes of the wave, away from the ramps' near-zero samples.
int signChanges(const std::vector<std::int16_t>& wave) {
  int changes = 0;
  int last = 0;
  for (const std::int16_t v : wave) {
    const int sign = v > 100 ? 1 : v < -100 ? -1 : 0;
    if (sign != 0 && last != 0 && sign != last) {
      ++changes;
    }
    if (sign != 0) {
      last = sign;
    }
  }
  return changes;
}

TEST(ToneSynth, PlaysASquareOfTheFrequencyOnlyWhileTheToneLasts) {
  ToneSynth synth(kRate);
  synth.add({.startMicros = 100000, .durationMicros = 1'000'000, .frequency = 37});
  // 0.1 s of silence, the tone, 0.1 s of silence.
  const std::vector<std::int16_t> wave = render(synth, 0, kRate * 12 / 10);
  const auto tone =
      std::vector<std::int16_t>(wave.begin() + kRate / 10, wave.begin() + kRate * 11 / 10);
  EXPECT_TRUE(std::all_of(wave.begin(), wave.begin() + kRate / 10, [](auto v) { return v == 0; }));
  EXPECT_TRUE(
      std::all_of(wave.begin() + kRate * 11 / 10, wave.end(), [](auto v) { return v == 0; }));
  EXPECT_NEAR(signChanges(tone), 74, 1);  // two a cycle
  const auto [low, high] = std::minmax_element(tone.begin(), tone.end());
  EXPECT_NEAR(*high, kPeak, 2);
  EXPECT_NEAR(*low, -kPeak, 2);
  // It rises and falls over a few samples instead of jumping.
  EXPECT_LT(std::abs(tone.front()), kPeak / 10);
  EXPECT_LT(std::abs(tone.back()), kPeak / 10);
  EXPECT_NEAR(std::abs(tone[ToneSynth::kRampSamples / 2]), kPeak / 2, kPeak / 8);
  EXPECT_EQ(synth.queued(), 0u);
}

TEST(ToneSynth, ATonePlaysTheSameHoweverTheBuffersCutIt) {
  const Tone tone{.startMicros = 2000, .durationMicros = 5000, .frequency = 3000};
  ToneSynth whole(kRate);
  whole.add(tone);
  const std::vector<std::int16_t> once = render(whole, 0, 480);
  ToneSynth pieces(kRate);
  pieces.add(tone);
  std::vector<std::int16_t> joined;
  for (int i = 0; i < 480 / 96; ++i) {
    const std::vector<std::int16_t> part = render(pieces, i * 96 * 1e6 / kRate, 96);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_EQ(joined, once);
  EXPECT_NEAR(signChanges(once), 30, 1);
}

TEST(ToneSynth, SameFrequencyBackToBackRunsOnAsOneTone) {
  ToneSynth one(kRate);
  one.add({.startMicros = 0, .durationMicros = 200000, .frequency = 500});
  ToneSynth two(kRate);
  two.add({.startMicros = 0, .durationMicros = 100000, .frequency = 500});
  two.add({.startMicros = 100000, .durationMicros = 100000, .frequency = 500});
  EXPECT_EQ(render(two, 0, kRate / 4), render(one, 0, kRate / 4));

  // A change of frequency, or a gap, fades out and in again.
  ToneSynth changed(kRate);
  changed.add({.startMicros = 0, .durationMicros = 100000, .frequency = 500});
  changed.add({.startMicros = 100000, .durationMicros = 100000, .frequency = 150});
  const std::vector<std::int16_t> wave = render(changed, 0, kRate / 4);
  EXPECT_LT(std::abs(wave[kRate / 10]), kPeak / 10);
}

TEST(ToneSynth, RestsAndUnhearableTonesAreSilent) {
  ToneSynth synth(kRate);
  synth.add({.startMicros = 0, .durationMicros = 10000, .frequency = 0});
  synth.add({.startMicros = 10000, .durationMicros = 10000, .frequency = 30000});
  const std::vector<std::int16_t> wave = render(synth, 0, 960);
  EXPECT_TRUE(std::all_of(wave.begin(), wave.end(), [](auto v) { return v == 0; }));
}

TEST(ToneSynth, NoSampleIsEverLouderThanTheSquare) {
  // Each half of the wave falls on its own samples; at a half-cycle of a whole number of samples
  // (800 Hz at 48000: 30) the two halves used to meet on one sample at twice the level: a click.
  for (const int rate : {48000, 44100}) {
    for (const int frequency : {800, 1000, 3000, 500, 150, 37, 1047, 12000}) {
      ToneSynth synth(rate);
      synth.add({.startMicros = 0, .durationMicros = 219780, .frequency = frequency});
      std::vector<std::int16_t> wave(static_cast<std::size_t>(rate) / 4);
      synth.render(0, wave);
      const auto loudest = std::max_element(
          wave.begin(), wave.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
      EXPECT_LE(std::abs(*loudest), kPeak + 1)
          << frequency << " Hz at " << rate << ", sample " << (loudest - wave.begin());
    }
  }
}

// The first and the last sample that sound.
struct Heard {
  long first = -1;
  long last = -1;
};
Heard heard(const std::vector<std::int16_t>& wave, std::size_t from = 0,
            std::size_t to = std::size_t(-1)) {
  Heard h;
  for (std::size_t i = from; i < std::min(to, wave.size()); ++i) {
    if (wave[i] != 0) {
      h.first = h.first < 0 ? static_cast<long>(i) : h.first;
      h.last = static_cast<long>(i);
    }
  }
  return h;
}

TEST(ToneSynth, ALateTonePlaysLateInsteadOfNotAtAll) {
  constexpr double kSample = 1e6 / kRate;
  // The card is at 10 ms when a 5.5 ms click due at 5 ms arrives: it plays from 10 ms, whole.
  ToneSynth synth(kRate);
  render(synth, 0, 480);
  synth.add({.startMicros = 5000, .durationMicros = 5500, .frequency = 1000});
  const std::vector<std::int16_t> late = render(synth, 10000, 960);
  Heard h = heard(late);
  EXPECT_LE(h.first, 2);
  EXPECT_NEAR((h.last - h.first + 1) * kSample, 5500, 3 * kSample);
  EXPECT_NEAR(signChanges(late), 11, 1);  // five and a half cycles of 1000 Hz
  EXPECT_EQ(synth.queued(), 0u);

  // Late behind its time, with the next tone due soon after: it is cut where the next one is
  // due, and that one plays on time.
  ToneSynth cut(kRate);
  cut.add({.startMicros = 0, .durationMicros = 50000, .frequency = 1000});
  cut.add({.startMicros = 20000, .durationMicros = 5500, .frequency = 3000});
  const std::vector<std::int16_t> both = render(cut, 8000, 960);  // 8 ms to 28 ms
  constexpr std::size_t kNextDue = 576;                           // 20 ms
  h = heard(both, 0, kNextDue);
  EXPECT_LE(h.first, 2);
  EXPECT_GE(h.last, static_cast<long>(kNextDue) - 3);  // sounds up to the next one's start
  const Heard next = heard(both, kNextDue);
  EXPECT_NEAR(next.first, kNextDue, 2);
  EXPECT_NEAR((next.last - next.first + 1) * kSample, 5500, 3 * kSample);

  // Two tones both overdue: the first keeps at least its shortest late length, and the second
  // follows it, late too.
  ToneSynth overdue(kRate);
  render(overdue, 0, 960);
  overdue.add({.startMicros = 1000, .durationMicros = 50000, .frequency = 500});
  overdue.add({.startMicros = 51000, .durationMicros = 5500, .frequency = 3000});
  const std::vector<std::int16_t> wave = render(overdue, 60000, 960);
  const long shortest = std::lround(ToneSynth::kShortestLateMicros / kSample);
  h = heard(wave, 0, static_cast<std::size_t>(shortest));
  EXPECT_LE(h.first, 2);
  const Heard second = heard(wave, static_cast<std::size_t>(shortest) + 1);
  EXPECT_LE(second.first, shortest + 2);
  EXPECT_NEAR((second.last - second.first + 1) * kSample, 5500, 3 * kSample);
}

// A sound card as the window runs one: while open it asks for a buffer of 512 samples every
// 512 samples' time; what it plays is kept by sample, silence while it is closed. The game's
// timeline runs with the steady clock here.
struct FakeCard {
  static constexpr std::size_t kBuffer = 512;
  Speaker& speaker;
  std::vector<std::int16_t> played;
  std::int64_t openedAt = -1;  // when it was opened, on the steady clock; -1: closed

  explicit FakeCard(Speaker& s) : speaker(s) {}
  void open(std::int64_t steady) {
    speaker.cardOpened(kRate, static_cast<int>(kBuffer));
    openedAt = steady;
  }
  void close() { openedAt = -1; }
  // Plays while open from its opening up to `steady` (the buffers it asked for by then).
  void runTo(std::int64_t steady, bool paused = false) {
    const auto upTo = static_cast<std::size_t>(steady * kRate / 1'000'000);
    if (openedAt < 0) {
      played.resize(std::max(played.size(), upTo), 0);
      return;
    }
    played.resize(std::max(played.size(), static_cast<std::size_t>(openedAt * kRate / 1'000'000)),
                  0);
    while (played.size() + kBuffer <= upTo) {
      const auto at = static_cast<std::int64_t>(played.size()) * 1'000'000 / kRate;
      std::vector<std::int16_t> buffer(kBuffer);
      speaker.fill(at, at, paused, buffer);
      played.insert(played.end(), buffer.begin(), buffer.end());
    }
  }
};

std::size_t sampleAt(std::int64_t micros) {
  return static_cast<std::size_t>(micros * kRate / 1'000'000);
}

TEST(Speaker, TheCardIsOpenWhileThereIsSomethingToHearAndAQuietSecondAfter) {
  Speaker speaker{Volume{}};
  FakeCard card(speaker);
  EXPECT_FALSE(speaker.wantsCard(0, false));  // nothing has sounded: no card at the prompt
  speaker.add({.startMicros = 500'000, .durationMicros = 0, .frequency = 800}, 500'000);
  speaker.add({.startMicros = 500'000, .durationMicros = 100'000, .frequency = 0}, 500'000);
  EXPECT_FALSE(speaker.wantsCard(500'000, false));  // rests need no card
  speaker.add({.startMicros = 500'000, .durationMicros = 100'000, .frequency = 3000}, 500'000);
  EXPECT_TRUE(speaker.wantsCard(500'000, false));
  card.open(500'000);
  card.runTo(700'000);
  EXPECT_TRUE(speaker.wantsCard(700'000, false));
  EXPECT_GT(heard(card.played).last, 0);
  // A second after the tone ended the card may close; a tone before then keeps it.
  const auto lastSound = static_cast<std::int64_t>(heard(card.played).last) * 1'000'000 / kRate;
  EXPECT_TRUE(speaker.wantsCard(lastSound + Speaker::kQuietMicros - 20'000, false));
  EXPECT_FALSE(speaker.wantsCard(lastSound + Speaker::kQuietMicros + 20'000, false));

  // Paused, the card closes after the quiet second even with a tone waiting; the tone stays
  // and the card is wanted again when the game goes on.
  speaker.add({.startMicros = 3'000'000, .durationMicros = 100'000, .frequency = 500}, 2'000'000);
  EXPECT_TRUE(speaker.wantsCard(2'000'000, true));
  EXPECT_FALSE(speaker.wantsCard(3'100'000, true));
  EXPECT_TRUE(speaker.wantsCard(3'100'000, false));
}

// What the game hears must not depend on when the card was open: a tone that arrives while the
// card is closed, or still opening, or still closing, is played when the card is back, late at
// worst, whole and at its frequency.
TEST(Speaker, AToneArrivingWhileTheCardIsClosedOrReopeningIsPlayedLateAtWorst) {
  struct Case {
    const char* what;
    std::int64_t toneAt;    // on the timeline and the steady clock
    std::int64_t openedAt;  // when the card plays again
  };
  for (const Case& c : {
           Case{"the first tone, the card opens at once", 1'000'000, 1'000'000},
           Case{"the first tone, the card takes 40 ms to open", 1'000'000, 1'040'000},
           Case{"closed long since", 5'000'000, 5'030'000},
           Case{"while the card still closes (half a second)", 2'300'000, 2'800'000},
       }) {
    Speaker speaker{Volume{}};
    FakeCard card(speaker);
    // A click first, so the card has been open and closed (at 2.2 s) before the later cases.
    if (c.toneAt > 1'000'000) {
      speaker.add({.startMicros = 1'000'000, .durationMicros = 5500, .frequency = 1000}, 1'000'000);
      card.open(1'000'000);
      card.runTo(2'200'000);
      ASSERT_FALSE(speaker.wantsCard(2'200'000, false)) << c.what;
      card.close();
    }
    card.runTo(c.toneAt);
    const Tone tone{.startMicros = c.toneAt, .durationMicros = 100'000, .frequency = 500};
    speaker.add(tone, c.toneAt);
    ASSERT_TRUE(speaker.wantsCard(c.toneAt, false)) << c.what;
    card.runTo(c.openedAt);
    card.open(c.openedAt);
    card.runTo(c.toneAt + 1'000'000);

    const Heard h = heard(card.played, sampleAt(c.toneAt - 10'000));
    ASSERT_GE(h.first, 0) << c.what << ": never played";
    // On time when the card was there in time, else as soon as it is back: the card plays the
    // timeline a buffer and a little behind the clock.
    constexpr std::int64_t kBehind = 512 * 1'000'000 / kRate + 3000;
    EXPECT_GE(h.first, static_cast<long>(sampleAt(c.toneAt + kBehind)) - 2) << c.what;
    EXPECT_LE(h.first, static_cast<long>(sampleAt(std::max(c.toneAt, c.openedAt) + kBehind)) + 2)
        << c.what;
    EXPECT_NEAR(static_cast<double>(h.last - h.first + 1), kRate / 10, 3) << c.what;
    const std::vector<std::int16_t> wave(card.played.begin() + h.first,
                                         card.played.begin() + h.last + 1);
    EXPECT_NEAR(signChanges(wave), 100, 1) << c.what;  // 50 cycles of 500 Hz
    const auto [low, high] = std::minmax_element(wave.begin(), wave.end());
    EXPECT_NEAR(*high, kPeak, 2) << c.what;
    EXPECT_NEAR(*low, -kPeak, 2) << c.what;
  }
}

// While the card stays open, it plays exactly what the synthesis makes.
TEST(Speaker, AnOpenCardPlaysTheSynthesisSampleForSample) {
  Speaker speaker{Volume{}};
  FakeCard card(speaker);
  const std::vector<Tone> tones = {
      {.startMicros = 100'000, .durationMicros = 5500, .frequency = 3000},
      {.startMicros = 300'000, .durationMicros = 219'780, .frequency = 37},
      {.startMicros = 519'780, .durationMicros = 54'945, .frequency = 1047}};
  card.open(0);
  for (const Tone& tone : tones) {
    card.runTo(tone.startMicros - 20'000);
    speaker.add(tone, tone.startMicros - 20'000);
  }
  card.runTo(1'000'000);
  // The same tones into the synthesis with the card's buffers, placed as the speaker places
  // them.
  ToneSynth synth(kRate);
  PlaybackClock playback(kRate, 512 * 1'000'000 / kRate + 3000);
  std::vector<std::int16_t> expected;
  std::size_t next = 0;
  while (expected.size() < card.played.size()) {
    const auto at = static_cast<std::int64_t>(expected.size()) * 1'000'000 / kRate;
    for (; next < tones.size() && tones[next].startMicros - 20'000 <= at; ++next) {
      synth.add(tones[next]);
    }
    std::vector<std::int16_t> buffer(FakeCard::kBuffer);
    synth.render(playback.nextBuffer(at, buffer.size()), buffer);
    expected.insert(expected.end(), buffer.begin(), buffer.end());
  }
  EXPECT_EQ(card.played, expected);
}

TEST(Volume, FullVolumeLeavesTheSamplesAlone) {
  ToneSynth synth(kRate);
  synth.add({.startMicros = 0, .durationMicros = 20000, .frequency = 800});
  const std::vector<std::int16_t> made = render(synth, 0, 960);
  struct Case {
    Volume volume;
    double gain;
  };
  for (const Case& c : {Case{Volume{}, 1.0}, Case{Volume(50, false), 0.5},
                        Case{Volume(0, false), 0.0}, Case{Volume(100, true), 0.0}}) {
    std::vector<std::int16_t> samples = made;
    c.volume.apply(samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ASSERT_NEAR(samples[i], made[i] * c.gain, 0.5) << c.volume.notice() << " sample " << i;
    }
  }
}

TEST(Volume, ShortcutsTurnItInStepsAndBringTheSoundBack) {
  Volume volume(95, false);
  volume.louder();
  EXPECT_EQ(volume.percent(), 100);  // never past full
  EXPECT_EQ(volume.notice(), "volume 100%");
  for (int i = 0; i < 12; ++i) {
    volume.softer();
  }
  EXPECT_EQ(volume.percent(), 0);
  volume.louder();
  volume.toggleMute();
  EXPECT_TRUE(volume.muted());
  EXPECT_EQ(volume.notice(), "sound off");
  volume.louder();  // turning the volume brings the sound back
  EXPECT_FALSE(volume.muted());
  EXPECT_EQ(volume.notice(), "volume 20%");
  EXPECT_EQ(Volume(250, false).percent(), 100);
}

TEST(PlaybackClock, BuffersFollowOneAnotherBehindTheClock) {
  PlaybackClock clock(kRate, 15000);
  const double bufferMicros = 512 * 1e6 / kRate;
  EXPECT_DOUBLE_EQ(clock.nextBuffer(1'000'000, 512), 985000);
  // Asked for a little early or late, a buffer still starts where the last one ended, drawn
  // only slowly towards the clock.
  double first = clock.nextBuffer(1'000'000 + 11000, 512);
  EXPECT_NEAR(first, 985000 + bufferMicros, 20);
  first = clock.nextBuffer(1'000'000 + 2 * 10300, 512);
  EXPECT_NEAR(first, 985000 + 2 * bufferMicros, 20);
  // A device that stalled is set back on the clock at once.
  EXPECT_DOUBLE_EQ(clock.nextBuffer(3'000'000, 512), 2'985'000);
}

// ---------------------------------------------------------------- text cursor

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

// ---------------------------------------------------------------- icon

TEST(Icon, ShowsTheManAsTheScreenDrawsHim) {
  HeadlessHost host;
  Platform platform(host);
  Game g(platform);
  loadSpriteImages(g);
  const SpriteImage& man = g.presentation.manImage;
  platform.setScreenMode(1, 1);
  platform.putImageXor(0, 0, man);
  const int width = man.elements[0] / 2;
  const int height = man.elements[1];
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 8);

  const std::vector<std::uint8_t> icon = iconRgba(man, 64);  // 8 icon pixels a screen pixel
  ASSERT_EQ(icon.size(), 64u * 64 * 4);
  const std::uint8_t colours[4][3] = {
      {0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {255, 255, 255}};
  int seen = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int colour = platform.readPixel(x / 8, y / 8);
      const std::uint8_t* p = &icon[(static_cast<std::size_t>(y) * 64 + x) * 4];
      ASSERT_EQ(p[3], colour == 0 ? 0 : 255) << x << "," << y;
      if (colour != 0) {
        ++seen;
        EXPECT_EQ(p[0], colours[colour][0]);
        EXPECT_EQ(p[1], colours[colour][1]);
        EXPECT_EQ(p[2], colours[colour][2]);
      }
    }
  }
  EXPECT_GT(seen, 0);
}

TEST(Icon, TheScalableIconHasASquareForEveryPixelOfTheMan) {
  HeadlessHost host;
  Platform platform(host);
  Game g(platform);
  loadSpriteImages(g);
  const SpriteImage& man = g.presentation.manImage;
  const std::vector<std::uint8_t> pixels = iconRgba(man, 8);  // one icon pixel a pixel
  const std::string svg = iconSvg(man);
  EXPECT_NE(svg.find("viewBox=\"0 0 8 8\""), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  int squares = 0;
  for (std::size_t at = svg.find("<rect"); at != std::string::npos;
       at = svg.find("<rect", at + 1)) {
    int x = -1;
    int y = -1;
    unsigned r = 0;
    unsigned gr = 0;
    unsigned b = 0;
    ASSERT_EQ(std::sscanf(svg.c_str() + at,
                          "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%2x%2x%2x\"",
                          &x, &y, &r, &gr, &b),
              5);
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 8 + x) * 4];
    EXPECT_EQ(p[3], 255) << x << "," << y;
    EXPECT_EQ(p[0], r);
    EXPECT_EQ(p[1], gr);
    EXPECT_EQ(p[2], b);
    ++squares;
  }
  int opaque = 0;
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    opaque += pixels[i] == 255 ? 1 : 0;
  }
  EXPECT_EQ(squares, opaque);
  EXPECT_GT(squares, 0);
}

TEST(Icon, CentresAnImageThatIsNotSquare) {
  // 4 x 2 pixels: colours 0 1 2 3, then 3 2 1 0.
  const SpriteImage image{{8, 2, static_cast<std::int16_t>(0xE41B)}};
  const std::vector<std::uint8_t> icon = iconRgba(image, 8);  // 2 icon pixels a pixel
  auto alpha = [&](int x, int y) { return icon[(static_cast<std::size_t>(y) * 8 + x) * 4 + 3]; };
  auto red = [&](int x, int y) { return icon[(static_cast<std::size_t>(y) * 8 + x) * 4]; };
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(alpha(x, 1), 0);  // above the image
    EXPECT_EQ(alpha(x, 6), 0);  // below it
  }
  EXPECT_EQ(alpha(0, 2), 0);   // colour 0 is transparent
  EXPECT_EQ(red(2, 2), 0x55);  // cyan
  EXPECT_EQ(red(4, 3), 0xFF);  // red
  EXPECT_EQ(red(0, 4), 0xFF);  // white
  EXPECT_EQ(alpha(7, 5), 0);
  EXPECT_TRUE(iconRgba(SpriteImage{}, 8) == std::vector<std::uint8_t>(std::size_t{8} * 8 * 4, 0));
}

}  // namespace
}  // namespace vorlix
