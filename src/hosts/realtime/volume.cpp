/*
 * Holds a percentage from 0 to 100 beside a separate mute switch and scales samples by the two.
 */
#include "hosts/realtime/volume.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

Volume::Volume(int percent, bool muted) : percent_(std::clamp(percent, 0, 100)), muted_(muted) {}

void Volume::louder() {
  muted_ = false;
  percent_ = std::min(100, percent_ + kStep);
}

void Volume::softer() {
  muted_ = false;
  percent_ = std::max(0, percent_ - kStep);
}

void Volume::apply(std::span<std::int16_t> samples) const {
  if (!muted_ && percent_ == 100) {
    return;
  }
  const int percent = muted_ ? 0 : percent_;
  for (std::int16_t& sample : samples) {
    // At 70 percent a sample of 1001 comes to 700.7 and is stored as 701; with no more than 100
    // percent the result always fits 16 bits.
    sample = static_cast<std::int16_t>(std::lround(sample * percent / 100.0));
  }
}

std::string Volume::notice() const {
  if (muted_) {
    return "sound off";
  }
  return "volume " + std::to_string(percent_) + "%";
}

}  // namespace vorlix
