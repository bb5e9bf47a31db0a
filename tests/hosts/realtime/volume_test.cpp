// The volume applied to the samples after synthesis, and its shortcuts.

#include "hosts/realtime/volume.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/realtime/samples.h"
#include "hosts/realtime/synth.h"

namespace vorlix {
namespace {

using namespace vorlix::test;

// Each volume works on its own copy of one rendered tone, so every result is held against the same
// samples times the expected gain. A muted volume gives gain 0 even at 100 percent.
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
      // Rounding to a whole sample moves a value by half a unit at most: 3 at gain 0.5 is 1.5, and
      // 1 or 2 passes.
      ASSERT_NEAR(samples[i], made[i] * c.gain, 0.5) << c.volume.notice() << " sample " << i;
    }
  }
}

TEST(Volume, ShortcutsTurnItInStepsAndBringTheSoundBack) {
  Volume volume(95, false);
  volume.louder();
  EXPECT_EQ(volume.percent(), 100);  // never past full
  EXPECT_EQ(volume.notice(), "volume 100%");
  // At 10 percent a step, ten calls reach 0 and the last two must not go below it.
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

}  // namespace
}  // namespace vorlix
