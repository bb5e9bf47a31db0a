#pragma once

// The speaker as a window plays it on a sound card that is open only while there is something
// to hear. An open card asks for a buffer every few milliseconds, silence or not, and keeps a
// sound server busy as well; so the card is closed once nothing has sounded for a while, and
// opened again for the next tone. The tones stay on the game's timeline meanwhile: one that
// arrives while the card is closed, or still opening, waits in the synthesis and plays when the
// card is back, late at worst, never cut short or dropped. While the card stays open the samples
// are exactly those of the synthesis (and the volume).
//
// The game's side (add, setVolume, wantsCard) and the sound card's side (cardOpened, fill) may
// run on different threads.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "hosts/realtime/synth.h"
#include "hosts/realtime/volume.h"
#include "platform/platform.h"

namespace vorlix {

class Speaker {
 public:
  // How long the card stays open after the last sound.
  static constexpr std::int64_t kQuietMicros = 1'000'000;

  explicit Speaker(const Volume& volume) : volume_(volume) {}

  // --- the game's side; `steadyMicros` is the machine's steady clock now

  // A tone put on the speaker's timeline.
  void add(const Tone& tone, std::int64_t steadyMicros);
  void setVolume(const Volume& volume);
  // Whether the card should be open: a tone waits to be played (and the game is not paused), or
  // something sounded within the last kQuietMicros.
  bool wantsCard(std::int64_t steadyMicros, bool paused) const;

  // --- the sound card's side

  // The card (again) opened at `sampleRate`, with buffers of `bufferSamples`. The synthesis
  // keeps the rate the card first opened at.
  void cardOpened(int sampleRate, int bufferSamples);
  // Fills a buffer the card asks for at `steadyMicros`, when the game's timeline stands at
  // `timelineMicros`; silence while `paused`.
  void fill(std::int64_t timelineMicros, std::int64_t steadyMicros, bool paused,
            std::span<std::int16_t> out);
  // The rate the synthesis makes its samples at; 0 before the card first opened.
  int sampleRate() const;

 private:
  mutable std::mutex mutex_;
  Volume volume_;
  std::vector<Tone> early_;  // the tones that came before the card first opened
  std::optional<ToneSynth> synth_;
  std::optional<PlaybackClock> playback_;
  int sampleRate_ = 0;
  std::optional<std::int64_t> lastSound_;  // on the steady clock: a tone came, or sounded
};

}  // namespace vorlix
