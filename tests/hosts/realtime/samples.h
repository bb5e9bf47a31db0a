#pragma once

// Samples of the synthesis, for the tests of the sound: rendering, the wave's sign changes and
// the first and last sample that sound.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
  for (std::size_t i = from; i < std::min(to, wave.size()); ++i) {
    if (wave[i] != 0) {
      h.first = h.first < 0 ? static_cast<long>(i) : h.first;
      h.last = static_cast<long>(i);
    }
  }
  return h;
}

}  // namespace vorlix::test
