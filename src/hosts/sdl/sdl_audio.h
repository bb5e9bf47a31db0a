#pragma once

// The speaker on the sound card: the device, the buffers it asks for, and the tones the game
// puts on the speaker's timeline, synthesised into them.

#include <atomic>
#include <cstdint>
#include <memory>

#include "hosts/sdl/sdl_time.h"
#include "hosts/window/synth.h"
#include "hosts/window/volume.h"
#include "platform/platform.h"

namespace vorlix {

class SdlAudio {
 public:
  // The sound card's buffers are placed on the game's timeline by the steady `clock`.
  SdlAudio(const SdlClock& clock, const Volume& volume) : clock_(clock), volume_(volume) {}
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the sound card and starts playing; without one the game stays silent.
  void open();
  // A tone (or rest) was put on the speaker's timeline.
  void toneScheduled(const Tone& tone);
  // The player turned the volume.
  void setVolume(const Volume& volume);
  // Where the game's timeline stands against the steady clock: the timeline's moment is the
  // steady clock's reading less `offsetMicros`. While `paused` the speaker is silent and its
  // timeline stands still.
  void followTimeline(std::int64_t offsetMicros, bool paused) {
    offset_ = offsetMicros;
    paused_ = paused;
  }

 private:
  static void callback(void* audio, std::uint8_t* stream, int length);
  void fill(std::int16_t* samples, int count);

  const SdlClock& clock_;
  std::atomic<std::int64_t> offset_{0};
  std::atomic<bool> paused_{false};
  Volume volume_;  // read by the sound card's thread, under the device's lock
  std::uint32_t device_ = 0;
  int sampleRate_ = 48000;
  std::unique_ptr<ToneSynth> synth_;
  std::unique_ptr<PlaybackClock> playback_;
};

}  // namespace vorlix
