// The square waves of the speaker, synthesised from its timeline, and the sound card's buffers
// placed on that timeline.

#include "hosts/realtime/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hosts/realtime/samples.h"

namespace vorlix {
namespace {

using namespace vorlix::test;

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
}

// The game's cues, on the timeline as it puts them there: the fanfare of a personal high (four
// times a low and a high tone without a break), the extra man's tune (seven notes with their
// rests), a box's click.
std::vector<Tone> fanfare(std::int64_t at) {
  std::vector<Tone> tones;
  for (int i = 0; i < 4; ++i) {
    tones.push_back({at, 54945, 150});
    tones.push_back({at + 54945, 164835, 500});
    at += 54945 + 164835;
  }
  return tones;
}
std::vector<Tone> extraMansTune(std::int64_t at) {
  std::vector<Tone> tones;
  for (const int frequency : {523, 587, 659, 698, 659, 587, 523}) {
    tones.push_back({at, 109375, frequency});
    at += 125000;
  }
  return tones;
}

TEST(ToneSynth, ALateTuneFollowsItsFirstToneWholeAndCatchesUpInTheSilenceAfter) {
  for (const std::vector<Tone>& tune :
       {fanfare(100'000), extraMansTune(100'000), std::vector<Tone>{{100'000, 5494, 3000}}}) {
    ToneSynth synth(kRate);
    render(synth, 0, 480);
    for (const Tone& tone : tune) {
      synth.add(tone);
    }
    // A tone long after the tune, after a silence: on time again.
    const Tone after{tune.back().startMicros + tune.back().durationMicros + 400'000, 5494, 3000};
    synth.add(after);
    // The card comes back 300 ms after the tune was due.
    const std::vector<std::int16_t> wave = render(synth, 400'000, kRate * 3);
    EXPECT_EQ(tunePlayedWhole(wave, tune), "") << tune.size() << " tones";
    EXPECT_LE(heard(wave).first, 2);
    const Heard last = heard(
        wave, static_cast<std::size_t>((after.startMicros - 400'000) * kRate / 1'000'000) - 2);
    EXPECT_NEAR(last.first, (after.startMicros - 400'000) * kRate / 1e6, 2)
        << tune.size() << " tones";
  }
}

// A tone that has begun plays its length in samples even when the card's buffers jump on the
// timeline (a stalled card, set anew ahead).
TEST(ToneSynth, ABegunToneIsNotCutByABufferThatJumpsAhead) {
  ToneSynth synth(kRate);
  const std::vector<Tone> tune = fanfare(0);
  for (const Tone& tone : tune) {
    synth.add(tone);
  }
  std::vector<std::int16_t> wave = render(synth, 0, 1000);
  const std::vector<std::int16_t> rest = render(synth, 1000 * 1e6 / kRate + 200'000, kRate * 2);
  wave.insert(wave.end(), rest.begin(), rest.end());
  EXPECT_EQ(tunePlayedWhole(wave, tune), "");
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

}  // namespace
}  // namespace vorlix
