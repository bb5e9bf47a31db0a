#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <span>

namespace vorlix {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kAudioBufferSamples = 512;  // some 11 ms

}  // namespace

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
  }
}

void SdlAudio::open() {
  // Without a sound card the game plays silently: its timing comes from the clock anyway.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  sampleRate_ = have.freq;
  synth_ = std::make_unique<ToneSynth>(sampleRate_);
  // A buffer is placed a little more than its own length behind the clock: by the time it is
  // made, every tone that falls into it is on the timeline.
  const std::int64_t bufferMicros =
      static_cast<std::int64_t>(have.samples) * 1'000'000 / sampleRate_;
  playback_ = std::make_unique<PlaybackClock>(sampleRate_, bufferMicros + 3000);
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::callback(void* audio, std::uint8_t* stream, int length) {
  static_cast<SdlAudio*>(audio)->fill(reinterpret_cast<std::int16_t*>(stream),
                                      length / static_cast<int>(sizeof(std::int16_t)));
}

void SdlAudio::fill(std::int16_t* samples, int count) {
  const auto n = static_cast<std::size_t>(count);
  const std::span<std::int16_t> out(samples, n);
  if (paused_) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  synth_->render(playback_->nextBuffer(clock_.steadyMicros() - offset_, n), out);
  volume_.apply(out);
}

void SdlAudio::setVolume(const Volume& volume) {
  if (device_ == 0) {
    volume_ = volume;
    return;
  }
  SDL_LockAudioDevice(device_);
  volume_ = volume;
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::toneScheduled(const Tone& tone) {
  if (device_ == 0 || tone.frequency <= 0) {
    return;
  }
  SDL_LockAudioDevice(device_);
  synth_->add(tone);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace vorlix
