// The window backend's own arithmetic: picture layout, keys, pacing and the tone synthesiser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/icon.h"
#include "hosts/window/keys.h"
#include "hosts/window/pacing.h"
#include "hosts/window/scaling.h"
#include "hosts/window/synth.h"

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

TEST(DefaultWindow, LargestWholeMultipleThatFitsAtLeastTwo) {
  EXPECT_EQ(defaultWindowScale(1920, 1040), 4);  // 1280 x 960
  EXPECT_EQ(defaultWindowScale(1280, 960), 4);
  EXPECT_EQ(defaultWindowScale(1280, 959), 3);
  EXPECT_EQ(defaultWindowScale(3840, 2100), 8);
  EXPECT_EQ(defaultWindowScale(800, 600), 2);
  EXPECT_EQ(defaultWindowScale(600, 400), 2);  // never below 640 x 480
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
  std::vector<std::uint8_t> changed(200, 0);
  changed[100] = 1;
  const auto runs = scaler.scaleChanged(rgb.data(), 320, 200, layout.scaleX, layout.scaleY,
                                        out.data(), 1280, 960, 1280, &changed);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LE(runs[0].first, 480);  // row 100 is shown from 480 to 484.8
  EXPECT_GE(runs[0].second, 485);
  EXPECT_LE(runs[0].second - runs[0].first, 7);
  std::vector<std::uint32_t> whole(std::size_t{1280} * 960);
  scaler.scale(rgb.data(), 320, 200, layout.scaleX, layout.scaleY, whole.data(), 1280, 960, 1280);
  EXPECT_EQ(out, whole);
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
    EXPECT_FALSE(outcome.toggleFullscreen);
    // A key given here must not come a second time as text; a letter comes only as text.
    EXPECT_EQ(outcome.dropText, c.expected.has_value() || c.key == PhysicalKey::Keypad5);
  }
}

TEST(KeyDown, FullscreenKeysNeverReachTheGame) {
  for (const KeyDown press :
       {KeyDown{.key = PhysicalKey::F11}, KeyDown{.key = PhysicalKey::Return, .alt = true},
        KeyDown{.key = PhysicalKey::KeypadEnter, .alt = true}}) {
    const KeyOutcome outcome = keyDown(press);
    EXPECT_TRUE(outcome.toggleFullscreen);
    EXPECT_FALSE(outcome.key);
    EXPECT_TRUE(outcome.dropText);
  }
  // Held down, F11 does not flicker the window in and out of fullscreen.
  EXPECT_FALSE(keyDown({.key = PhysicalKey::F11, .repeat = true}).toggleFullscreen);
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

// ---------------------------------------------------------------- pacing

TEST(TickSchedule, KeepsThePeriodWithoutDriftOrBursts) {
  TickSchedule ticks(55000);
  ticks.restart(0);
  // Ticks whose work takes varying time end on the period all the same.
  std::int64_t start = 0;
  for (int i = 1; i <= 100; ++i) {
    const std::int64_t due = ticks.endTick(start + std::int64_t{1000} * (i % 7));
    EXPECT_EQ(due, std::int64_t{55000} * i);
    start = due;
  }
  // One tick overruns by a long way: the next starts at once, and then the period goes on
  // from there instead of hurrying to make up the lost ticks.
  EXPECT_EQ(ticks.endTick(start + 200000), start + 200000);
  start += 200000;
  EXPECT_EQ(ticks.endTick(start + 5000), start + 55000);
  // After a wait, play starts afresh.
  ticks.restart(10'000'000);
  EXPECT_EQ(ticks.endTick(10'002'000), 10'055'000);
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
