#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include <span>

namespace vorlix {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kAudioBufferSamples = 512;  // some 11 ms

}  // namespace

SdlAudio::~SdlAudio() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  if (ready_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudio::open() {
  // Without a sound card the game plays silently: its timing comes from the clock anyway.
  if (ready_ || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  ready_ = true;
  thread_ = std::thread([this] { run(); });
  keepCard();
}

void SdlAudio::toneScheduled(const Tone& tone) {
  if (!ready_ || tone.frequency <= 0) {
    return;
  }
  {
    // A card that would not open plays nothing: its tones are not kept either.
    const std::lock_guard lock(mutex_);
    if (failed_) {
      return;
    }
  }
  speaker_.add(tone, clock_.steadyMicros());
  keepCard();
}

void SdlAudio::keepCard() {
  if (!ready_) {
    return;
  }
  const bool wanted = speaker_.wantsCard(clock_.steadyMicros(), paused_);
  {
    const std::lock_guard lock(mutex_);
    if (wanted == wanted_ || failed_) {
      return;
    }
    wanted_ = wanted;
  }
  changed_.notify_one();
}

void SdlAudio::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || (!failed_ && wanted_ != isOpen_); });
    if (quit_) {
      break;
    }
    const bool open = wanted_;
    // Opening and closing take their time (a sound server may keep a closing device until
    // what it holds has played): the game goes on meanwhile.
    lock.unlock();
    if (open) {
      openDevice();
    } else {
      closeDevice();
    }
    lock.lock();
    isOpen_ = device_ != 0;
    failed_ = failed_ || (open && !isOpen_);
  }
  lock.unlock();
  closeDevice();
}

void SdlAudio::openDevice() {
  SDL_AudioSpec want{};
  // The synthesis keeps the rate the card first chose; SDL converts should a card opened later
  // want another.
  const int rate = speaker_.sampleRate();
  want.freq = rate > 0 ? rate : kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                rate > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    return;
  }
  speaker_.cardOpened(have.freq, have.samples);
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::closeDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
}

void SdlAudio::callback(void* audio, std::uint8_t* stream, int length) {
  auto& self = *static_cast<SdlAudio*>(audio);
  const std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(length) / sizeof(std::int16_t));
  const std::int64_t steady = self.clock_.steadyMicros();
  self.speaker_.fill(steady - self.offset_, steady, self.paused_, out);
}

}  // namespace vorlix
