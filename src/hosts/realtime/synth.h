#pragma once

// The speaker on a sound card: square waves synthesised sample by sample from the speaker's
// timeline. Tones keep the times the game gave them; the sound card's buffers are placed on
// that timeline a little behind the game's clock, so a tone put on the timeline now is always
// heard whole. A tone that arrives after its moment has passed (the card ran ahead of the game)
// plays at once, late, rather than not at all.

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
  // A late tone is cut short where the next tone is due, but never below this (or its own
  // length): the next one then plays late in its turn.
  static constexpr double kShortestLateMicros = 5000;

  explicit ToneSynth(int sampleRate) : rate_(sampleRate) {}

  // A tone on the timeline. Rests are silence and need no keeping. Tones come in the order of
  // the timeline and never overlap; one that follows a tone of the same frequency without a
  // break runs on as one tone with it.
  void add(const Tone& tone);

  // Fills `out`; its first sample sounds the timeline moment `firstMicros`.
  void render(double firstMicros, std::span<std::int16_t> out);

  std::size_t queued() const { return tones_.size(); }

 private:
  struct Voice {
    double start = 0;  // microseconds on the timeline
    double end = 0;
    int frequency = 0;
    bool started = false;  // its first sample is made
  };

  // Moves the first tone, due before `t` and not yet heard, to start at `t`.
  void playLate(double t);

  int rate_;
  std::deque<Voice> tones_;
  // The square wave's phase in 1/(2 x rate) cycles, 0 <= phase < 2 x rate: whole numbers, so the
  // wave's two halves always fall on the same samples and never overlap.
  std::int64_t phase_ = 0;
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
