#include "hosts/window/synth.h"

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
  Voice voice;
  voice.start = static_cast<double>(tone.startMicros);
  voice.end = static_cast<double>(tone.startMicros + tone.durationMicros);
  voice.frequency = tone.frequency;
  if (!tones_.empty()) {
    Voice& last = tones_.back();
    if (last.end == voice.start && last.frequency == voice.frequency) {
      last.joinedAfter = true;
      voice.joinedBefore = true;
    }
  }
  tones_.push_back(voice);
}

void ToneSynth::render(double firstMicros, std::span<std::int16_t> out) {
  const double microsPerSample = 1e6 / rate_;
  const double rampMicros = kRampSamples * microsPerSample;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = firstMicros + static_cast<double>(i) * microsPerSample;
    while (!tones_.empty() && tones_.front().end <= t) {
      tones_.pop_front();
      sounding_ = false;
    }
    if (tones_.empty() || tones_.front().start > t) {
      out[i] = 0;
      continue;
    }
    const Voice& voice = tones_.front();
    if (!sounding_) {
      // A fresh tone starts its wave at the beginning; a joined one carries on where the last
      // left off.
      if (!voice.joinedBefore) {
        phase_ = 0;
      }
      sounding_ = true;
    }
    double level = 1.0;
    if (!voice.joinedBefore) {
      level = std::min(level, (t - voice.start) / rampMicros);
    }
    if (!voice.joinedAfter) {
      level = std::min(level, (voice.end - t) / rampMicros);
    }
    const double dt = static_cast<double>(voice.frequency) / rate_;
    double value = 0.0;
    if (dt < 0.5) {  // above half the sample rate nothing can be heard or made
      value = phase_ < 0.5 ? 1.0 : -1.0;
      value += blep(phase_, dt);
      value -= blep(std::fmod(phase_ + 0.5, 1.0), dt);
    }
    out[i] = static_cast<std::int16_t>(std::lround(value * level * kAmplitude * 32767.0));
    phase_ += dt;
    phase_ -= std::floor(phase_);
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
