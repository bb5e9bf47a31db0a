#pragma once

// Samples of the synthesis, for the tests of the sound: rendering, the wave's sign changes and
// the first and last sample that sound.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/realtime/synth.h"

namespace vorlix::test {

inline constexpr int kRate = 48000;
inline constexpr double kPeak = ToneSynth::kAmplitude * 32767.0;

inline std::vector<std::int16_t> render(ToneSynth& synth, double firstMicros, std::size_t samples) {
  std::vector<std::int16_t> out(samples, 12345);
  synth.render(firstMicros, out);
  return out;
}

// Sign changes of the wave, away from the ramps' near-zero samples.
inline int signChanges(const std::vector<std::int16_t>& wave) {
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

// The first and the last sample that sound.
struct Heard {
  long first = -1;
  long last = -1;
};
inline Heard heard(const std::vector<std::int16_t>& wave, std::size_t from = 0,
                   std::size_t to = std::size_t(-1)) {
  Heard h;
  const std::size_t end = std::min(to, wave.size());
  for (std::size_t i = from; i < end; ++i) {
    if (wave[i] != 0) {
      h.first = h.first < 0 ? static_cast<long>(i) : h.first;
      h.last = static_cast<long>(i);
    }
  }
  return h;
}

// Walks through `wave` from `from` for the tones of a tune, in order: each must sound its whole
// length at its frequency, the silences within the tune kept. What went wrong, or nothing.
inline std::string tunePlayedWhole(const std::vector<std::int16_t>& wave,
                                   const std::vector<Tone>& tones, std::size_t from = 0) {
  std::size_t cursor = from;
  long lastEnd = -1;
  for (std::size_t k = 0; k < tones.size(); ++k) {
    const Tone& tone = tones[k];
    const std::string which =
        "tone " + std::to_string(k) + " (" + std::to_string(tone.frequency) + " Hz): ";
    while (cursor < wave.size() && wave[cursor] == 0) {
      ++cursor;
    }
    const auto length = static_cast<std::size_t>(
        std::llround(static_cast<double>(tone.durationMicros) * kRate / 1e6));
    if (cursor + length > wave.size()) {
      return which + "never heard whole";
    }
    const auto start = static_cast<long>(cursor);
    if (k > 0) {
      const Tone& before = tones[k - 1];
      const double gap =
          static_cast<double>(tone.startMicros - before.startMicros - before.durationMicros) *
          kRate / 1e6;
      if (std::abs(static_cast<double>(start - lastEnd) - gap) > 3) {
        return which + "starts " + std::to_string(start - lastEnd) + " samples after the one " +
               "before, not " + std::to_string(gap);
      }
    }
    const std::vector<std::int16_t> part(wave.begin() + start,
                                         wave.begin() + start + static_cast<long>(length));
    const Heard h = heard(part);
    if (h.last < static_cast<long>(length) - 3) {
      return which + "stops after " + std::to_string(h.last) + " of " + std::to_string(length) +
             " samples";
    }
    const double changes = 2.0 * tone.frequency * static_cast<double>(length) / kRate;
    if (std::abs(signChanges(part) - changes) > 2 + changes / 50) {
      return which + std::to_string(signChanges(part)) + " sign changes, not " +
             std::to_string(changes);
    }
    lastEnd = start + static_cast<long>(length);
    cursor = static_cast<std::size_t>(lastEnd) - 2;
    while (cursor < static_cast<std::size_t>(lastEnd) + 2 && cursor < wave.size() &&
           wave[cursor] != 0) {
      ++cursor;  // past the last samples of its fade
    }
  }
  return {};
}

}  // namespace vorlix::test
