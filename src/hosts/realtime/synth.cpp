#include "hosts/realtime/synth.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

namespace {

// Softens the two jumps of each cycle of the square wave (a polynomial band-limited step), so
// the high tones do not fold back into whistles.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

void ToneSynth::add(const Tone& tone) {
  if (tone.frequency <= 0 || tone.durationMicros <= 0) {
    return;
  }
  const auto start = static_cast<double>(tone.startMicros);
  const auto length = static_cast<double>(tone.durationMicros);
  double late = 0;
  if (!tones_.empty()) {
    Voice& last = tones_.back();
    if (last.gameEnd() == start && last.frequency == tone.frequency) {
      last.length += length;  // the wave runs on without a fade between them
      if (last.played >= 0) {
        last.samples = std::max<std::int64_t>(1, std::llround(last.length * rate_ / 1e6));
      }
      return;
    }
    late = std::max(0.0, earliestAfter(last, start) - start);
  }
  tones_.push_back(Voice{start + late, length, late, tone.frequency});
}

double ToneSynth::earliestAfter(const Voice& before, double gameStart) {
  const double gap = std::clamp(gameStart - before.gameEnd(), 0.0, kTuneGapMicros);
  return before.start + before.length + gap;
}

void ToneSynth::playLate(double t) {
  Voice& first = tones_.front();
  first.late += t - first.start;
  first.start = t;
  for (std::size_t i = 1; i < tones_.size(); ++i) {
    Voice& voice = tones_[i];
    const double earliest = earliestAfter(tones_[i - 1], voice.start - voice.late);
    if (voice.start >= earliest) {
      break;  // the silence before it made up the time
    }
    voice.late += earliest - voice.start;
    voice.start = earliest;
  }
}

void ToneSynth::render(double firstMicros, std::span<std::int16_t> out) {
  const double microsPerSample = 1e6 / rate_;
  const std::int64_t cycle = std::int64_t{2} * rate_;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = firstMicros + static_cast<double>(i) * microsPerSample;
    while (!tones_.empty() && tones_.front().played >= tones_.front().samples) {
      tones_.pop_front();
    }
    // A tone's first sample falls within one sample of its start; later than that, it is late.
    if (!tones_.empty() && tones_.front().played < 0 &&
        tones_.front().start + microsPerSample <= t) {
      playLate(t);
    }
    if (tones_.empty() || (tones_.front().played < 0 && tones_.front().start > t)) {
      out[i] = 0;
      continue;
    }
    Voice& voice = tones_.front();
    if (voice.played < 0) {
      phase_ = 0;  // a fresh tone starts its wave at the beginning
      voice.played = 0;
      voice.samples = std::max<std::int64_t>(1, std::llround(voice.length * rate_ / 1e6));
    }
    const double level =
        std::min({1.0, static_cast<double>(voice.played) / kRampSamples,
                  static_cast<double>(voice.samples - voice.played) / kRampSamples});
    ++voice.played;
    const double dt = static_cast<double>(voice.frequency) / rate_;
    double value = 0.0;
    if (dt < 0.5) {  // above half the sample rate nothing can be heard or made
      const std::int64_t otherHalf = (phase_ + rate_) % cycle;
      value = phase_ < rate_ ? 1.0 : -1.0;
      value += blep(static_cast<double>(phase_) / static_cast<double>(cycle), dt);
      value -= blep(static_cast<double>(otherHalf) / static_cast<double>(cycle), dt);
    }
    out[i] = static_cast<std::int16_t>(std::lround(value * level * kAmplitude * 32767.0));
    phase_ = (phase_ + std::int64_t{2} * voice.frequency) % cycle;
  }
}

double PlaybackClock::nextBuffer(std::int64_t nowMicros, std::size_t samples) {
  const double wanted = static_cast<double>(nowMicros - lag_);
  if (!started_ || std::abs(wanted - next_) > kResyncMicros) {
    next_ = wanted;
    started_ = true;
  } else {
    next_ += (wanted - next_) / 32.0;  // follows the card's own clock, without jumps
  }
  const double first = next_;
  next_ += static_cast<double>(samples) * 1e6 / rate_;
  return first;
}

}  // namespace vorlix
