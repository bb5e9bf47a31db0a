// The page's own logic: its wall clock and pause under the game's timeline, its picture, its
// keys and gamepads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/realtime/paced_clock.h"
#include "hosts/web/page_input.h"
#include "hosts/web/page_picture.h"
#include "hosts/web/page_wall.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

// ---------------------------------------------------------------- the clock

// A browser whose time moves only while the program sleeps, and a page whose doings are
// written down in order.
class FakeBrowser : public PageWall::Browser {
 public:
  std::int64_t steadyMicros() override { return steady; }
  // The player's doings (`onSleep`) happen halfway through a sleep.
  // A sleep until the next event lasts `eventMicros`.
  void sleep(std::int64_t micros) override {
    done.push_back(micros < 0 ? "sleep until an event" : "sleep " + std::to_string(micros));
    const std::int64_t lasts = micros < 0 ? eventMicros : micros;
    steady += lasts / 2;
    if (onSleep) {
      onSleep();
    }
    steady += lasts - lasts / 2;
  }
  bool readsPads() override { return pads; }
  void takeEvents() override { done.emplace_back("events"); }
  void show() override { done.emplace_back("show"); }

  std::vector<std::string> sleeps() const {
    std::vector<std::string> only;
    for (const std::string& d : done) {
      if (d.starts_with("sleep")) {
        only.push_back(d);
      }
    }
    return only;
  }

  std::int64_t steady = 1'000'000;  // the page has been open a while before the game starts
  std::vector<std::string> done;
  std::function<void()> onSleep;
  std::int64_t eventMicros = 200'000;
  bool pads = false;
};

// The page's wall clock under the game's timeline, as the browser's host puts them together.
struct PageWallTest : ::testing::Test {
  FakeBrowser browser;
  PageWall wall{browser};
  PacedClock clock{wall, kTickMicros};
  Keyboard keyboard;
};

TEST_F(PageWallTest, ATickIsShownAtOnceThenSleepsOnceToItsTimeAndTakesKeysAtItsEnd) {
  browser.steady += 10'000;  // the first tick's work
  browser.onSleep = [&] { clock.keyPressed(Key{'a', 0}); };
  clock.endTick(&keyboard);
  const std::vector<std::string> expected = {"events", "show", "sleep 45000", "events", "show"};
  EXPECT_EQ(browser.done, expected);
  EXPECT_EQ(clock.nowMicros(), kTickMicros);
  // The key pressed while the page slept is in the buffer at the tick's end, not before.
  ASSERT_FALSE(keyboard.empty());
  EXPECT_EQ(keyboard.pop(), (Key{'a', 0}));
  EXPECT_EQ(clock.wallTimelineMicros(), kTickMicros);
}

TEST_F(PageWallTest, StandsStillWhilePausedAndGoesOnWhereItStopped) {
  clock.endTick(&keyboard);
  bool pausedOnce = false;
  int looks = 0;
  browser.onSleep = [&] {
    if (!pausedOnce) {
      pausedOnce = true;
      wall.pauseKey();  // in the middle of the tick's sleep
      return;
    }
    EXPECT_EQ(clock.wallTimelineMicros(), kTickMicros + kTickMicros / 2);
    if (++looks == 30) {
      EXPECT_TRUE(wall.keyTakenByPause());  // any key plays on, and is the page's
    }
  };
  browser.done.clear();
  clock.endTick(&keyboard);
  EXPECT_FALSE(wall.paused());
  EXPECT_FALSE(wall.keyTakenByPause());
  // Six seconds of pause, woken by the page's events, leave no trace on the timeline, and the
  // wall clock leaves them out too.
  const std::vector<std::string> sleeps = browser.sleeps();
  ASSERT_EQ(sleeps.size(), 31u);
  EXPECT_EQ(sleeps[0], "sleep 55000");
  EXPECT_EQ(sleeps[1], "sleep until an event");
  EXPECT_EQ(clock.nowMicros(), 2 * kTickMicros);
  EXPECT_EQ(clock.wallTimelineMicros(), kTickMicros + kTickMicros / 2 + browser.eventMicros / 2);
  EXPECT_TRUE(keyboard.empty());
}

TEST_F(PageWallTest, AWaitForAKeySleepsUntilAnEventAndAWaitOnTheClockSleepsToItsMoment) {
  int looks = 0;
  browser.onSleep = [&] {
    if (++looks == 2) {
      clock.keyPressed(Key{'x', 0});
    }
  };
  clock.waitUntil(WaitReason::Key, -1, keyboard);
  // The first event (a resize, say) brings no key; the second does.
  EXPECT_EQ(browser.sleeps(), std::vector<std::string>(2, "sleep until an event"));
  ASSERT_FALSE(keyboard.empty());
  EXPECT_EQ(keyboard.pop(), (Key{'x', 0}));
  EXPECT_EQ(clock.nowMicros(), 2 * browser.eventMicros);  // the wait lasted that long
  // With a gamepad in use the wait looks at it often, since it sends no events.
  browser.pads = true;
  browser.done.clear();
  looks = 0;
  clock.waitUntil(WaitReason::Key, -1, keyboard);
  EXPECT_EQ(browser.sleeps(), std::vector<std::string>(2, "sleep 16000"));
  browser.pads = false;
  keyboard.pop();
  // The seconds clock: sleeps no longer than the longest, and ends at its moment exactly.
  browser.done.clear();
  const std::int64_t until = clock.nowMicros() + 250'000;
  clock.waitUntil(WaitReason::Clock, until, keyboard);
  const std::vector<std::string> expected = {"sleep 100000", "sleep 100000", "sleep 50000"};
  EXPECT_EQ(browser.sleeps(), expected);
  EXPECT_EQ(clock.nowMicros(), until);
}

// ---------------------------------------------------------------- the picture

std::uint32_t canvasPixel(const PagePicture& picture, int x, int y) {
  return picture.pixels()[static_cast<std::size_t>(y) * picture.width() + x];
}

// The canvas's bytes red, green, blue, alpha as one little-endian word.
constexpr std::uint32_t canvasColour(Rgb c) {
  return 0xFF000000u | static_cast<std::uint32_t>(c.b) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | c.r;
}

TEST(PagePicture, DrawsTheScreenSharpAt4By3AndOnlyWhatChanged) {
  HeadlessHost host;
  Platform platform(host);
  platform.setScreenMode(1);
  platform.fillBox(0, 0, 319, 99, 1);  // the top half cyan
  PagePicture picture;
  const PixelRect canvas = PagePicture::canvasFor(1280, 1000);
  EXPECT_EQ(canvas, (PixelRect{0, 20, 1280, 960}));
  picture.resize(canvas.w, canvas.h);
  ASSERT_TRUE(picture.update(platform.screen()));
  EXPECT_EQ(picture.rects(), (std::vector<PixelRect>{{0, 0, 1280, 960}}));
  EXPECT_EQ(canvasPixel(picture, 10, 10), canvasColour(kGraphicsPalette[1]));
  EXPECT_EQ(canvasPixel(picture, 1279, 959), canvasColour(kGraphicsPalette[0]));
  EXPECT_EQ(picture.shownWidth(), 320);
  EXPECT_EQ(picture.frames(), 1u);
  // Nothing new: nothing to draw.
  EXPECT_FALSE(picture.update(platform.screen()));
  // One screen row changes: only the canvas rows that show it (and their smoothed edges).
  platform.drawLine(0, 150, 319, 150, 2);
  ASSERT_TRUE(picture.update(platform.screen()));
  ASSERT_EQ(picture.rects().size(), 1u);
  const PixelRect line = picture.rects()[0];
  EXPECT_LE(line.y, 150 * 960 / 200);
  EXPECT_GE(line.y + line.h, 151 * 960 / 200);
  EXPECT_LE(line.h, 7);
  EXPECT_EQ(line.w, 1280);
  EXPECT_EQ(canvasPixel(picture, 640, line.y + line.h / 2), canvasColour(kGraphicsPalette[2]));
  // Two small figures in rows of their own: a narrow rectangle each, and everything around
  // them as it was.
  const std::vector<std::uint32_t> before(picture.pixels(),
                                          picture.pixels() + std::size_t{1280} * 960);
  platform.fillBox(100, 20, 107, 27, 3);
  platform.fillBox(300, 60, 303, 61, 2);
  ASSERT_TRUE(picture.update(platform.screen()));
  ASSERT_EQ(picture.rects().size(), 2u);
  for (const PixelRect& figure : picture.rects()) {
    EXPECT_LE(figure.w, 8 * 4 + 2);
    EXPECT_LE(figure.h, 8 * 5 + 2);
  }
  EXPECT_EQ(canvasPixel(picture, 415, 120), canvasColour(kGraphicsPalette[3]));
  EXPECT_EQ(canvasPixel(picture, 1205, 290), canvasColour(kGraphicsPalette[2]));
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const bool inside =
          std::any_of(picture.rects().begin(), picture.rects().end(), [&](const PixelRect& r) {
            return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
          });
      if (!inside) {
        ASSERT_EQ(canvasPixel(picture, x, y), before[static_cast<std::size_t>(y) * 1280 + x])
            << x << "," << y;
      }
    }
  }
  // Drawn and then undrawn between two pictures: no change the player could see.
  platform.drawLine(0, 20, 10, 20, 3);
  platform.drawLine(0, 20, 10, 20, 1);
  EXPECT_FALSE(picture.update(platform.screen()));
  // A new screen mode, or a canvas of a new size, is drawn whole.
  platform.setScreenMode(2);
  ASSERT_TRUE(picture.update(platform.screen()));
  EXPECT_EQ(picture.shownWidth(), 640);
  EXPECT_EQ(picture.rects(), (std::vector<PixelRect>{{0, 0, 1280, 960}}));
  picture.resize(640, 480);
  ASSERT_TRUE(picture.redraw());
  EXPECT_EQ(picture.rects(), (std::vector<PixelRect>{{0, 0, 640, 480}}));
}

TEST(PagePicture, NothingToDrawBeforeTheCanvasOrTheScreen) {
  PagePicture picture;
  EXPECT_FALSE(picture.redraw());
  HeadlessHost host;
  Platform platform(host);
  EXPECT_FALSE(picture.update(platform.screen()));  // no canvas yet
  picture.resize(640, 480);
  EXPECT_TRUE(picture.update(platform.screen()));
}

// ---------------------------------------------------------------- keys and gamepads

TEST(PageKeys, TheBrowsersKeyNamesArePlacesOnTheKeyboard) {
  const struct {
    const char* code;
    PhysicalKey key;
  } cases[] = {
      {"ArrowUp", PhysicalKey::Up},      {"ArrowRight", PhysicalKey::Right},
      {"Enter", PhysicalKey::Return},    {"NumpadEnter", PhysicalKey::KeypadEnter},
      {"Space", PhysicalKey::Space},     {"Backspace", PhysicalKey::Backspace},
      {"F1", PhysicalKey::F1},           {"F10", PhysicalKey::F10},
      {"F11", PhysicalKey::F11},         {"Numpad0", PhysicalKey::Keypad0},
      {"Numpad8", PhysicalKey::Keypad8}, {"NumpadDecimal", PhysicalKey::KeypadPeriod},
      {"KeyA", PhysicalKey::Other},      {"Digit8", PhysicalKey::Other},
      {"F12", PhysicalKey::Other},       {"F0", PhysicalKey::Other},
      {"Fx", PhysicalKey::Other},        {"NumpadAdd", PhysicalKey::Other},
      {"", PhysicalKey::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physicalKeyOfCode(c.code), c.key) << c.code;
  }
}

TEST(PageKeys, MeanWhatTheWindowsKeysMean) {
  const Key up{0, scan::kUp};
  const struct {
    PageKey press;
    std::vector<Key> keys;
    bool taken;
    bool fullscreen;
  } cases[] = {
      {{"KeyA", "a"}, {Key{'a', 0}}, true, false},
      {{"Digit8", "8"}, {Key{'8', 0}}, true, false},  // the digit row steers as text
      {{"KeyP", "P"}, {Key{'P', 0}}, true, false},
      {{"ArrowUp", ""}, {up}, true, false},
      {{"Numpad8", "8", true}, {Key{'8', 0}}, true, false},
      {{"Numpad8", "", false}, {up}, true, false},  // Num Lock off: it moves
      {{"Numpad5", "", false}, {}, true, false},    // the middle of the keypad means nothing
      {{"Enter", ""}, {Key{'\r', 0}}, true, false},
      {{"F11", ""}, {}, true, true},
      {{"Enter", "", false, true}, {}, true, true},            // Alt+Enter
      {{"ArrowUp", "", false, false, true}, {}, true, false},  // held: not repeated
      {{"Backspace", "", false, false, true, true}, {Key{8, 0}}, true, false},
      {{"ShiftLeft", ""}, {}, false, false},
      {{"KeyE", "\xC3\xA9"}, {}, false, false},  // no character the game knows
  };
  for (const auto& c : cases) {
    const PageKeyOutcome outcome = pageKeyDown(c.press);
    EXPECT_EQ(outcome.keys, c.keys) << c.press.code;
    EXPECT_EQ(outcome.taken, c.taken) << c.press.code;
    EXPECT_EQ(outcome.toggleFullscreen, c.fullscreen) << c.press.code;
  }
}

TEST(PagePads, ButtonsAndTheStickGiveOneKeyAPress) {
  PagePads pads;
  constexpr std::uint32_t kA = 1u << 0;
  constexpr std::uint32_t kStart = 1u << 9;
  constexpr std::uint32_t kLeft = 1u << 14;
  EXPECT_EQ(pads.read(0, kA, 0, 0), (std::vector<Key>{Key{' ', 0}}));
  EXPECT_TRUE(pads.read(0, kA, 0, 0).empty());  // held
  EXPECT_EQ(pads.read(0, kA | kLeft | kStart, 0, 0),
            (std::vector<Key>{Key{'\r', 0}, Key{0, scan::kLeft}}));
  EXPECT_TRUE(pads.read(0, 0, 0, 0).empty());
  EXPECT_EQ(pads.read(0, kA, 0, 0), (std::vector<Key>{Key{' ', 0}}));
  // A second pad is a pad of its own.
  EXPECT_EQ(pads.read(1, kA, 0, 0), (std::vector<Key>{Key{' ', 0}}));
  // The stick: an arrow when it leaves the dead zone, none while it stays, and again after it
  // comes back; the axis pushed further wins.
  EXPECT_EQ(pads.read(0, kA, 0.9, 0.2), (std::vector<Key>{Key{0, scan::kRight}}));
  EXPECT_TRUE(pads.read(0, kA, 1.0, 0.1).empty());
  EXPECT_TRUE(pads.read(0, kA, 0.1, 0.0).empty());
  EXPECT_EQ(pads.read(0, kA, 0.2, -0.95), (std::vector<Key>{Key{0, scan::kUp}}));
  // A pad unplugged and plugged in again with A held gives the press again.
  pads.forget(0);
  EXPECT_EQ(pads.read(0, kA, 0, 0), (std::vector<Key>{Key{' ', 0}}));
  EXPECT_EQ(padButtonOfStandardIndex(3), PadButton::Other);
}

}  // namespace
}  // namespace vorlix
