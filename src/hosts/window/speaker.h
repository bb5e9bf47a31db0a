#pragma once

// The speaker as a window plays it on a sound card that is open only while the game may sound.
// An open card asks for a buffer every few milliseconds, silence or not, and keeps a sound
// server busy as well; but opening and closing one takes a sound server up to a second or two,
// and a tone must not wait for that in the middle of a game. So the card opens when play begins
// (or with a tone before it) and stays open while the game plays (through a lost man's pause
// and the end of a game);
// it closes only after a long quiet stretch while the game waits at a prompt or is paused. A
// tone that arrives while the card is away (closing, closed or still opening) waits in the
// synthesis and plays when the card is back: late, whole, its tune whole behind it. While the
// card stays open the samples are exactly those of the synthesis (and the volume).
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
  // How long the card stays open after the last sound while the game waits at a prompt or is
  // paused: many times what a sound server takes to close a card and open it again.
  static constexpr std::int64_t kIdleQuietMicros = 30'000'000;

  explicit Speaker(const Volume& volume) : volume_(volume) {}

  // --- the game's side; `steadyMicros` is the machine's steady clock now

  // A tone put on the speaker's timeline.
  void add(const Tone& tone, std::int64_t steadyMicros);
  // Play began (a board's first tick): the card is wanted from now, so that it is open before
  // the first tone; a sound server can take most of a second to open one.
  void playBegins(std::int64_t steadyMicros);
  void setVolume(const Volume& volume);
  // Whether the card should be open: a tone waits to be played (and the game is not paused), or
  // the game has sounded and plays on, or it sounded within the last kIdleQuietMicros while
  // the game is `idle` (paused, or waiting at a prompt).
  bool wantsCard(std::int64_t steadyMicros, bool paused, bool idle) const;
  // When the card stops being wanted if nothing happens meanwhile; none while that is not due.
  std::optional<std::int64_t> quietEnds(bool paused, bool idle) const;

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
