#include "hosts/window/speaker.h"

#include <algorithm>
#include <optional>

namespace vorlix {

void Speaker::add(const Tone& tone, std::int64_t steadyMicros) {
  if (tone.frequency <= 0 || tone.durationMicros <= 0) {
    return;  // a rest is silence and needs no card
  }
  const std::lock_guard lock(mutex_);
  if (synth_) {
    synth_->add(tone);
  } else {
    early_.push_back(tone);
  }
  lastSound_ = std::max(lastSound_.value_or(steadyMicros), steadyMicros);
}

void Speaker::playBegins(std::int64_t steadyMicros) {
  const std::lock_guard lock(mutex_);
  lastSound_ = std::max(lastSound_.value_or(steadyMicros), steadyMicros);
}

void Speaker::setVolume(const Volume& volume) {
  const std::lock_guard lock(mutex_);
  volume_ = volume;
}

bool Speaker::wantsCard(std::int64_t steadyMicros, bool paused, bool idle) const {
  const std::lock_guard lock(mutex_);
  const bool waiting = synth_ ? synth_->queued() > 0 : !early_.empty();
  if (waiting && !paused) {
    return true;
  }
  if (!lastSound_) {
    return false;  // nothing has sounded yet: no card at the first prompt
  }
  if (!paused && !idle) {
    return true;  // the game plays and may sound at any moment
  }
  return steadyMicros - *lastSound_ < kIdleQuietMicros;
}

std::optional<std::int64_t> Speaker::quietEnds(bool paused, bool idle) const {
  const std::lock_guard lock(mutex_);
  if (!lastSound_ || (!paused && !idle)) {
    return std::nullopt;
  }
  return *lastSound_ + kIdleQuietMicros;
}

void Speaker::cardOpened(int sampleRate, int bufferSamples) {
  const std::lock_guard lock(mutex_);
  if (!synth_) {
    sampleRate_ = std::max(sampleRate, 1);
    synth_.emplace(sampleRate_);
    for (const Tone& tone : early_) {
      synth_->add(tone);
    }
    early_.clear();
  }
  // A buffer is placed a little more than its own length behind the clock: by the time it is
  // made, every tone that falls into it is on the timeline. A card opened again starts its
  // buffers afresh from the clock.
  const std::int64_t bufferMicros =
      static_cast<std::int64_t>(std::max(bufferSamples, 0)) * 1'000'000 / sampleRate_;
  playback_.emplace(sampleRate_, bufferMicros + 3000);
}

void Speaker::fill(std::int64_t timelineMicros, std::int64_t steadyMicros, bool paused,
                   std::span<std::int16_t> out) {
  const std::lock_guard lock(mutex_);
  if (paused || !synth_ || !playback_) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  synth_->render(playback_->nextBuffer(timelineMicros, out.size()), out);
  volume_.apply(out);
  if (std::any_of(out.begin(), out.end(), [](std::int16_t s) { return s != 0; })) {
    lastSound_ = steadyMicros;
  }
}

int Speaker::sampleRate() const {
  const std::lock_guard lock(mutex_);
  return sampleRate_;
}

}  // namespace vorlix
