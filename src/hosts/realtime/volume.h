#pragma once

// The loudness of the window's sound, turned by the player's shortcuts: a volume in percent and
// a mute switch, applied to the samples after they are made. At full volume the samples are
// left exactly as the synthesis made them.

#include <cstdint>
#include <span>
#include <string>

namespace vorlix {

class Volume {
 public:
  static constexpr int kStep = 10;  // percent a shortcut turns

  Volume() = default;
  Volume(int percent, bool muted);

  int percent() const { return percent_; }
  bool muted() const { return muted_; }

  // The shortcuts. Turning the volume also brings the sound back when it was off.
  void louder();
  void softer();
  void toggleMute() { muted_ = !muted_; }

  // Scales `samples` in place.
  void apply(std::span<std::int16_t> samples) const;

  // What the window's title says for a moment after a change: "volume 70%" or "sound off".
  std::string notice() const;

 private:
  int percent_ = 100;
  bool muted_ = false;
};

}  // namespace vorlix
