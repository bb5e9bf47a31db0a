#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <span>

namespace vorlix {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kAudioBufferSamples = 512;  // some 11 ms

// ALSA writes every card it cannot find straight to the terminal, eight lines on a machine
// without one. Its complaints go nowhere; the game says in one line what it means to the
// player. (The library is SDL's own, looked up as SDL does; without it there is nothing to
// quiet.)
void silence(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
             const char* /*format*/, ...) {}

void quietSoundLibrary() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) {
    return;
  }
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&silence);
  }
  // Left loaded: SDL opens the same library, with the handler set.
}

void tellNoSound(const char* why) {
  std::fprintf(stderr, "vorlix: no sound device (%s): the game plays silently\n", why);
}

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
  if (ready_) {
    return;
  }
  quietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    tellNoSound(SDL_GetError());
    return;
  }
  ready_ = true;
  thread_ = std::thread([this] { run(); });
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
  wake();
}

void SdlAudio::followTimeline(std::int64_t offsetMicros, bool paused) {
  offset_ = offsetMicros;
  if (paused_.exchange(paused) != paused) {
    wake();
  }
}

void SdlAudio::setIdle(bool idle) {
  if (!ready_) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    if (idle_ == idle) {
      return;
    }
    idle_ = idle;
  }
  if (idle) {
    playing_ = false;
  }
  wake();
}

void SdlAudio::playing() {
  if (!ready_ || playing_) {
    return;
  }
  playing_ = true;
  speaker_.playBegins(clock_.steadyMicros());
  wake();
}

void SdlAudio::wake() {
  if (!ready_) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_one();
}

void SdlAudio::run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    const std::int64_t now = clock_.steadyMicros();
    const bool wanted = !failed_ && speaker_.wantsCard(now, paused_, idle_);
    if (wanted != isOpen_) {
      // Opening and closing take their time (a sound server may keep a closing device until
      // what it holds has played): the game goes on meanwhile.
      lock.unlock();
      if (wanted) {
        openDevice();
      } else {
        closeDevice();
      }
      lock.lock();
      isOpen_ = device_ != 0;
      if (wanted && !isOpen_ && !failed_) {
        failed_ = true;
        tellNoSound(SDL_GetError());
      }
      continue;
    }
    // Asleep until the game tells something, or the quiet stretch that closes the card is over.
    woken_ = false;
    const std::optional<std::int64_t> quietEnds =
        isOpen_ ? speaker_.quietEnds(paused_, idle_) : std::nullopt;
    const auto told = [this] { return quit_ || woken_; };
    if (quietEnds) {
      changed_.wait_for(lock, std::chrono::microseconds(*quietEnds - now + 1000), told);
    } else {
      changed_.wait(lock, told);
    }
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
