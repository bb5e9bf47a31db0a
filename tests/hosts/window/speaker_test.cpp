// The speaker on a sound card that is open only while there is something to hear.

#include "hosts/window/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/realtime/samples.h"
#include "hosts/realtime/synth.h"
#include "hosts/realtime/volume.h"

namespace vorlix {
namespace {

using namespace vorlix::test;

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

TEST(Speaker, TheCardStaysWhileTheGamePlaysAndGoesAfterALongQuietAtAPrompt) {
  Speaker speaker{Volume{}};
  FakeCard card(speaker);
  EXPECT_FALSE(speaker.wantsCard(0, false, true));  // nothing has sounded: no card at the prompt
  EXPECT_FALSE(speaker.wantsCard(0, false, false));
  speaker.add({.startMicros = 500'000, .durationMicros = 0, .frequency = 800}, 500'000);
  speaker.add({.startMicros = 500'000, .durationMicros = 100'000, .frequency = 0}, 500'000);
  EXPECT_FALSE(speaker.wantsCard(500'000, false, false));  // rests need no card
  speaker.add({.startMicros = 500'000, .durationMicros = 100'000, .frequency = 3000}, 500'000);
  EXPECT_TRUE(speaker.wantsCard(500'000, false, true));
  card.open(500'000);
  card.runTo(700'000);
  EXPECT_GT(heard(card.played).last, 0);
  const auto lastSound = static_cast<std::int64_t>(heard(card.played).last) * 1'000'000 / kRate;
  // In play (a lost man's pause, the end of a game) the card stays however long it is quiet.
  EXPECT_TRUE(speaker.wantsCard(lastSound + 10 * Speaker::kIdleQuietMicros, false, false));
  EXPECT_FALSE(speaker.quietEnds(false, false));
  // At a prompt, or paused, it goes after the long quiet stretch, many times what a sound
  // server takes to close and open a card.
  EXPECT_GE(Speaker::kIdleQuietMicros, 10'000'000);
  ASSERT_TRUE(speaker.quietEnds(false, true));
  EXPECT_NEAR(static_cast<double>(*speaker.quietEnds(false, true)),
              static_cast<double>(lastSound + Speaker::kIdleQuietMicros), 20'000);
  EXPECT_TRUE(speaker.wantsCard(lastSound + Speaker::kIdleQuietMicros - 20'000, false, true));
  EXPECT_FALSE(speaker.wantsCard(lastSound + Speaker::kIdleQuietMicros + 20'000, false, true));
  EXPECT_FALSE(speaker.wantsCard(lastSound + Speaker::kIdleQuietMicros + 20'000, true, false));

  // Play beginning wants the card before any tone, so that a slow sound server has it open in
  // time; a prompt long after lets it go again.
  Speaker fresh{Volume{}};
  fresh.playBegins(1'000'000);
  EXPECT_TRUE(fresh.wantsCard(1'000'000, false, false));
  EXPECT_FALSE(fresh.wantsCard(1'000'000 + Speaker::kIdleQuietMicros + 1, false, true));

  // Paused with a tone waiting, the card still goes; the tone stays and the card is wanted
  // again when the game goes on.
  const std::int64_t later = lastSound + 2 * Speaker::kIdleQuietMicros;
  speaker.add({.startMicros = later, .durationMicros = 100'000, .frequency = 500}, lastSound);
  EXPECT_FALSE(speaker.wantsCard(later, true, false));
  EXPECT_TRUE(speaker.wantsCard(later, false, true));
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
      ASSERT_FALSE(speaker.wantsCard(1'000'000 + Speaker::kIdleQuietMicros + 100'000, false, true))
          << c.what;
      card.close();
    }
    card.runTo(c.toneAt);
    const Tone tone{.startMicros = c.toneAt, .durationMicros = 100'000, .frequency = 500};
    speaker.add(tone, c.toneAt);
    ASSERT_TRUE(speaker.wantsCard(c.toneAt, false, true)) << c.what;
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

// The game's cues as its sound service puts them on the timeline at `at`.
std::vector<Tone> cue(const char* which, std::int64_t at) {
  struct Recorder : HeadlessHost {
    std::vector<Tone> tones;
    void toneScheduled(const Tone& tone) override {
      if (tone.frequency > 0) {
        tones.push_back(tone);
      }
    }
  } host;
  Platform p(host);
  const std::string name = which;
  if (name == "fanfare") {  // a personal high
    p.playMusic("MF");
    for (int i = 0; i < 4; ++i) {
      p.playTone(150, 1);
      p.playTone(500, 3);
    }
  } else if (name == "extra man") {  // played in the background during play
    p.playMusic("MB");
    p.playMusic("C16D16E16F16E16D16C16");
  } else {  // a box filled
    p.playTone(3000, 0.1);
  }
  for (Tone& tone : host.tones) {
    tone.startMicros += at;
  }
  return host.tones;
}

// A cue that arrives while the card is closing (a sound server takes its time), opening, or
// closed plays every tone at its whole length, in order, its rests kept.
TEST(Speaker, EveryCueArrivingWhileTheCardIsAwayPlaysEveryToneWhole) {
  struct Away {
    const char* what;
    std::int64_t closedAt;  // -1: never open before
    std::int64_t backAt;    // after the cue, at 3 s
  };
  for (const char* which : {"fanfare", "extra man", "box"}) {
    for (const Away& away : {Away{"closing", 2'800'000, 4'700'000}, Away{"opening", -1, 3'300'000},
                             Away{"closed", 1'500'000, 3'040'000}}) {
      Speaker speaker{Volume{}};
      FakeCard card(speaker);
      if (away.closedAt >= 0) {
        speaker.add({.startMicros = 1'000'000, .durationMicros = 5500, .frequency = 1000},
                    1'000'000);
        card.open(1'000'000);
        card.runTo(away.closedAt);
        card.close();
      }
      const std::vector<Tone> tones = cue(which, 3'000'000);
      card.runTo(3'000'000);
      for (const Tone& tone : tones) {
        speaker.add(tone, 3'000'000);
      }
      card.runTo(away.backAt);
      card.open(away.backAt);
      card.runTo(away.backAt + 4'000'000);
      EXPECT_EQ(tunePlayedWhole(card.played, tones, sampleAt(2'900'000)), "")
          << which << ", the card " << away.what;
    }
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

}  // namespace
}  // namespace vorlix
