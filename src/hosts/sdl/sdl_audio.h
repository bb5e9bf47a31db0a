#pragma once

// The speaker on the sound card: the device, the buffers it asks for, and the tones the game
// puts on the speaker's timeline, synthesised into them. The device is open only while there is
// something to hear (see hosts/window/speaker.h); a thread of its own opens and closes it, so
// the game never waits for the sound card or its server.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "hosts/realtime/volume.h"
#include "hosts/sdl/sdl_time.h"
#include "hosts/window/speaker.h"
#include "platform/platform.h"

namespace vorlix {

class SdlAudio {
 public:
  // The sound card's buffers are placed on the game's timeline by the steady `clock`.
  SdlAudio(const SdlClock& clock, const Volume& volume) : clock_(clock), speaker_(volume) {}
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Makes the sound card ready; it opens with the first tone. Without one the game stays
  // silent.
  void open();
  // A tone (or rest) was put on the speaker's timeline.
  void toneScheduled(const Tone& tone);
  // The player turned the volume.
  void setVolume(const Volume& volume) { speaker_.setVolume(volume); }
  // Where the game's timeline stands against the steady clock: the timeline's moment is the
  // steady clock's reading less `offsetMicros`. While `paused` the speaker is silent and its
  // timeline stands still.
  void followTimeline(std::int64_t offsetMicros, bool paused);
  // The game waits at a prompt (`idle`), or plays: the card closes only after a long quiet
  // stretch while it is idle or paused.
  void setIdle(bool idle);
  // A tick of play ends: the card opens now if it is not open, ahead of the tones to come.
  void playing();

 private:
  static void callback(void* audio, std::uint8_t* stream, int length);
  // The card's own thread: opens the device when the speaker wants it and closes it when it no
  // longer does, waking for what the game tells it and for the end of a quiet stretch.
  void run();
  // Tells the card's thread that what it decides by may have changed.
  void wake();
  void openDevice();
  void closeDevice();

  const SdlClock& clock_;
  std::atomic<std::int64_t> offset_{0};
  std::atomic<bool> paused_{false};
  bool idle_ = false;     // guarded by mutex_
  bool playing_ = false;  // ticks have run since the last prompt (the game's thread's own)
  Speaker speaker_;
  bool ready_ = false;  // the audio subsystem is up

  std::mutex mutex_;  // guards what the card's thread and the game share below
  std::condition_variable changed_;
  bool woken_ = false;
  bool isOpen_ = false;
  bool failed_ = false;  // the card would not open: the game stays silent
  bool quit_ = false;
  std::uint32_t device_ = 0;  // the card's thread's own
  std::thread thread_;
};

}  // namespace vorlix
