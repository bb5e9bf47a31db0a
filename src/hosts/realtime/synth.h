#pragma once

// The speaker on a sound card: square waves synthesised sample by sample from the speaker's
// timeline. Tones keep the times the game gave them; the sound card's buffers are placed on
// that timeline a little behind the game's clock, so a tone put on the timeline now is always
// heard whole. A tone whose moment has passed before it could be heard (the card ran ahead of
// the game, or was not there) plays at once, late, and whole: the tones of its tune follow it
// whole, just as late, and the time is made up in the first longer silence after them. A tone
// that has begun plays its whole length in samples, however the card's buffers jump.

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
  // Silences up to this long belong to the tune around them (the rest between two notes): a
  // tune that came late keeps them; a longer silence makes up the time.
  static constexpr double kTuneGapMicros = 50000;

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
    double start = 0;   // microseconds on the timeline, `late` after the game's moment
    double length = 0;  // microseconds
    double late = 0;
    int frequency = 0;
    std::int64_t samples = 0;  // its length in samples, set when it begins
    std::int64_t played = -1;  // samples made so far; -1 before it begins
    double gameEnd() const { return start - late + length; }
  };

  // The first tone, due before `t` and not yet heard, and the tune it leads, `t` less its
  // start later.
  void playLate(double t);
  // The earliest a tone the game put at `gameStart` may start after `before`: the silence
  // between them kept up to a tune's own, so that a late tune stays whole.
  static double earliestAfter(const Voice& before, double gameStart);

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
