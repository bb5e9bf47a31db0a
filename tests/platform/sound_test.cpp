/*
 * Checks how playTone, beep and playMusic turn requests into timed tones, using the platform's
 * tone log and the host's virtual clock instead of real sound. The log gives each tone's
 * frequency, start and length, while the clock shows how long the caller was held up. In
 * foreground mode a call returns once its last tone starts; in background mode it returns at once
 * unless the queue is full. The mode is switched by MB and MF in a music string and stays in force
 * for later calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/headless_host.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

// One tick is 1/18.2 s; durations are kept in 1/32 tick.
constexpr double kMicrosPerTick = 1e6 / 18.2;

// Bundles a fresh host and platform per test. The host must stay declared first: members are built
// in declaration order and the platform is constructed from it.
struct Speaker {
  HeadlessHost host;
  Platform platform{host};
  std::int64_t now() { return host.nowMicros(); }
};

// The lowest and highest accepted frequencies are 37 and 32767, and a length of 0 is allowed. The
// refused pairs step just outside: 36 and 32768 Hz, a negative length, and 65536 ticks.
TEST(PlayTone, AcceptsOnlyFrequenciesAndLengthsInRange) {
  Speaker s;
  EXPECT_NO_THROW(s.platform.playTone(37, 35));
  EXPECT_NO_THROW(s.platform.playTone(32767, 0));
  for (auto [frequency, ticks] :
       {std::pair{36, 1.0}, std::pair{0, 1.0}, std::pair{-5, 1.0}, std::pair{32768, 1.0},
        std::pair{500, -0.5}, std::pair{500, 65536.0}}) {
    try {
      s.platform.playTone(frequency, ticks);
      // Reached only when playTone did not throw, so a wrongly accepted pair is reported by its
      // values.
      ADD_FAILURE() << frequency << " Hz for " << ticks << " ticks was accepted";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Illegal function call");
    }
  }
  // Only the two accepted calls were logged, the zero-length one included; refused ones leave no
  // entry.
  EXPECT_EQ(s.platform.toneLog().size(), 2u);
}

TEST(PlayTone, KeepsDurationsInThirtySecondsOfATick) {
  Speaker s;
  s.platform.playMusic("MB");
  s.platform.playTone(3000, 0.1);  // 3.2/32 tick, kept as 3/32
  s.platform.playTone(37, 35);
  s.platform.playTone(800, 1.0 / 64);  // below 1/32: nothing left
  const auto& log = s.platform.toneLog();
  ASSERT_EQ(log.size(), 3u);
  // 3/32 of a tick is about 5151 microseconds. The tolerance of 1 allows for rounding to whole
  // microseconds.
  EXPECT_NEAR(log[0].durationMicros, 3.0 / 32 * kMicrosPerTick, 1);
  EXPECT_NEAR(log[1].durationMicros, 35 * kMicrosPerTick, 1);
  EXPECT_EQ(log[2].durationMicros, 0);
  // Background: queued back to back, nobody waited.
  EXPECT_EQ(log[1].startMicros, log[0].startMicros + log[0].durationMicros);
  EXPECT_EQ(s.now(), 0);
}

TEST(PlayTone, ForegroundWaitsForEarlierSoundsThenReturnsAtOnce) {
  Speaker s;
  s.host.advanceTo(1000);
  s.platform.beep();
  EXPECT_EQ(s.now(), 1000);  // the first tone starts at once
  s.platform.playTone(150, 1);
  const auto& log = s.platform.toneLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].frequency, 800);
  EXPECT_NEAR(log[0].durationMicros, 4 * kMicrosPerTick, 1);
  EXPECT_EQ(log[1].startMicros, log[0].startMicros + log[0].durationMicros);
  // The beep lasts 4 ticks, about 219780 microseconds, so the clock stops near 220780, where the
  // second tone begins.
  EXPECT_EQ(s.now(), log[1].startMicros);  // waited for the beep, not for itself
}

TEST(PlayTone, CatchToneAfterQueuedBackgroundSounds) {
  Speaker s;
  s.platform.playMusic("MB");
  for (int i = 0; i < 5; ++i) {
    s.platform.playTone(500, 1);
  }
  s.platform.playMusic("MF");
  s.platform.playTone(37, 35);
  const auto& log = s.platform.toneLog();
  // Going back to foreground does not drop what is queued: the sixth tone starts when the fifth,
  // log[4], ends, and the caller waits until then.
  EXPECT_EQ(log.back().startMicros, log[4].startMicros + log[4].durationMicros);
  EXPECT_EQ(s.now(), log.back().startMicros);
}

TEST(PlayTone, FullBackgroundQueueMakesTheCallerWait) {
  Speaker s;
  s.platform.playMusic("MB");
  // The first tone plays at once; 256 more may wait behind it.
  for (int i = 0; i < 257; ++i) {
    s.platform.playTone(500, 1);
  }
  EXPECT_EQ(s.now(), 0);
  // Tone 258 finds 256 already waiting, so the call blocks for one tone's length, until the second
  // tone leaves the queue to sound.
  s.platform.playTone(500, 1);
  const auto& log = s.platform.toneLog();
  EXPECT_EQ(s.now(), log[1].startMicros);  // room made when the second tone started
  s.platform.playTone(500, 1);
  EXPECT_EQ(s.now(), log[2].startMicros);
  // Blocking the caller must not open a gap or an overlap between tones.
  for (std::size_t i = 1; i < log.size(); ++i) {
    ASSERT_EQ(log[i].startMicros, log[i - 1].startMicros + log[i - 1].durationMicros);
  }
}

// A note's silent last eighth belongs to the note: it takes no place of its own in the queue.
TEST(PlayMusic, ANoteTakesOnePlaceInTheBackgroundQueue) {
  Speaker s;
  std::string notes = "MB";
  for (int i = 0; i < 257; ++i) {
    notes += "C64";
  }
  s.platform.playMusic(notes);  // one sounding, 256 waiting
  EXPECT_EQ(s.now(), 0);
  s.platform.playMusic("C64");
  const auto& log = s.platform.toneLog();
  ASSERT_EQ(log.size(), 258u);
  EXPECT_EQ(s.now(), log[1].startMicros);  // room made when the second note started
  // The first note starts at 0, so log[1] starts one whole note length later; the last of 258
  // notes lies 257 such lengths in, silent parts included.
  EXPECT_EQ(log[257].startMicros, 257 * log[1].startMicros);
}

TEST(PlayMusic, ForegroundTuneReturnsWhileItsLastNoteSounds) {
  Speaker s;
  s.platform.playMusic("C16D16E16F16E16D16C16");
  const auto& log = s.platform.toneLog();
  ASSERT_EQ(log.size(), 7u);
  const int expected[] = {1047, 1175, 1319, 1397, 1319, 1175, 1047};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(log[i].frequency, expected[i]);
    // A sixteenth at tempo 120 lasts 125 ms and sounds 7/8 of it.
    EXPECT_EQ(log[i].durationMicros, 109375);
    EXPECT_EQ(log[i].startMicros, static_cast<std::int64_t>(i) * 125000);
  }
  // The seventh note starts after six sixteenths, at 750000 microseconds, and that is when the
  // call returns.
  EXPECT_EQ(s.now(), log.back().startMicros);
  EXPECT_LT(s.now(), log.back().startMicros + log.back().durationMicros);
}

TEST(PlayMusic, ReadsOctavesLengthsTempoAndArticulation) {
  struct Case {
    const char* music;
    int frequency;
    std::int64_t soundMicros;
    std::int64_t wholeMicros;  // start of whatever follows
  };
  // Without settings a note is a quarter at tempo 120: 500000 microseconds, of which 7/8 or 437500
  // sound. ML sounds the full length and MS 3/4 of it. A dot adds half, so C4. takes 750000 and
  // sounds 656250. N counts semitones from 1 at O0C, which puts the default octave's C at N49. In
  // P4C the rest is not logged, but it moves the C to 500000 and the E to 1000000.
  const Case cases[] = {
      {"O0C", 65, 437500, 500000},      {"O6B", 7902, 437500, 500000},
      {"C#", 1109, 437500, 500000},     {"D-", 1109, 437500, 500000},
      {"O3A+", 932, 437500, 500000},    {"L8 G", 1568, 218750, 250000},
      {"T240C4", 1047, 218750, 250000}, {"C4.", 1047, 656250, 750000},
      {"MLC", 1047, 500000, 500000},    {"MSC", 1047, 375000, 500000},
      {"N49", 1047, 437500, 500000},    {"n1", 65, 437500, 500000},
      {"c 16", 1047, 109375, 125000},   {"P4C", 1047, 437500, 1000000},
  };
  for (const Case& c : cases) {
    Speaker s;
    // MB keeps the call from waiting, so the clock stays at 0. The added E marks where the case's
    // own music ends, silent part included.
    s.platform.playMusic(std::string("MB") + c.music + "E");
    const auto& log = s.platform.toneLog();
    ASSERT_EQ(log.size(), 2u) << c.music;
    EXPECT_EQ(log[0].frequency, c.frequency) << c.music;
    EXPECT_EQ(log[0].durationMicros, c.soundMicros) << c.music;
    EXPECT_EQ(log[1].startMicros, c.wholeMicros) << c.music;
    EXPECT_EQ(s.now(), 0) << c.music;
  }
}

// The whole string is checked before anything takes effect. "C4C99999999999999999999" begins with
// a valid note and "MB>C" with a valid mode switch, yet neither a tone nor the new mode may remain
// after the refusal.
TEST(PlayMusic, RefusesAnythingElseBeforeItSounds) {
  for (const char* music : {"X", "O7", "T31", "T256", "L0", "L65", "P0", "N85", "H", "C65", "M",
                            "MX", "O", "C4C99999999999999999999", "MB>C", "C$"}) {
    Speaker s;
    try {
      s.platform.playMusic(music);
      ADD_FAILURE() << music << " was accepted";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Illegal function call") << music;
    }
    EXPECT_TRUE(s.platform.toneLog().empty()) << music;
    EXPECT_EQ(s.platform.soundMode(), SoundMode::Foreground) << music;
  }
}

TEST(PlayMusic, SwitchesTheSoundMode) {
  Speaker s;
  EXPECT_EQ(s.platform.soundMode(), SoundMode::Foreground);
  s.platform.playMusic("MB");
  EXPECT_EQ(s.platform.soundMode(), SoundMode::Background);
  // Blanks are skipped even between the two letters of a command.
  s.platform.playMusic(" M F ");
  EXPECT_EQ(s.platform.soundMode(), SoundMode::Foreground);
}

}  // namespace
}  // namespace vorlix
