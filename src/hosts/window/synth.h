#pragma once

// The speaker on a sound card: square waves synthesised sample by sample from the speaker's
// timeline. Tones keep the times the game gave them; the sound card's buffers are placed on
// that timeline a little behind the game's clock, so a tone put on the timeline now is always
// heard whole.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "platform/platform.h"

namespace vorlix {

class ToneSynth {
 public:
  static constexpr int kRampSamples = 24;     // fade in and out, against clicks
  static constexpr double kAmplitude = 0.18;  // of full scale: present, never harsh

  explicit ToneSynth(int sampleRate) : rate_(sampleRate) {}

  // A tone on the timeline. Rests are silence and need no keeping. Tones come in the order of
  // the timeline and never overlap.
  void add(const Tone& tone);

  // Fills `out`; its first sample sounds the timeline moment `firstMicros`.
  void render(double firstMicros, std::span<std::int16_t> out);

  std::size_t queued() const { return tones_.size(); }

 private:
  struct Voice {
    double start = 0;  // microseconds on the timeline
    double end = 0;
    int frequency = 0;
    bool joinedBefore = false;  // the tone before it has the same frequency and ends at its start
    bool joinedAfter = false;
  };

  int rate_;
  std::deque<Voice> tones_;
  double phase_ = 0;  // of the square wave, in cycles, 0 <= phase < 1
  bool sounding_ = false;
};

// Places the sound card's buffers on the timeline: each buffer follows the one before it
// exactly, drawn slowly towards `lag` behind the clock at the moment it is asked for, and set
// there at once when the two have drifted far apart (a stalled device, a suspended machine).
class PlaybackClock {
 public:
  static constexpr double kResyncMicros = 40000;

  PlaybackClock(int sampleRate, std::int64_t lagMicros) : rate_(sampleRate), lag_(lagMicros) {}

  // The timeline moment of the first sample of a buffer of `samples` asked for at `nowMicros`.
  double nextBuffer(std::int64_t nowMicros, std::size_t samples);

 private:
  int rate_;
  std::int64_t lag_;
  double next_ = 0;
  bool started_ = false;
};

}  // namespace vorlix
