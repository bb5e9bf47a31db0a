#pragma once

// The window's pause. The Pause key pauses and resumes, in play and at any prompt; losing the
// window's focus or being minimised pauses play. While paused the game's timeline stands still:
// the wall clock the window paces it by leaves out every paused stretch, so a paused game is the
// same game, and its replay holds no trace of the pause. The key that resumes is the window's,
// not the game's.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlix {

class Pause {
 public:
  // `steadyMicros`: the machine's steady clock now.
  explicit Pause(std::int64_t steadyMicros) : start_(steadyMicros) {}

  bool paused() const { return paused_; }
  // The Pause key: pauses, or resumes.
  void pauseKey(std::int64_t steadyMicros) { set(!paused_, steadyMicros); }
  // The window lost the focus or was minimised; only play is paused by it (a prompt waits for
  // the player anyway).
  void lostFocus(bool playing, std::int64_t steadyMicros) {
    if (playing) {
      set(true, steadyMicros);
    }
  }
  // Any other key while paused resumes; the key itself is taken by the pause. False when not
  // paused: the key is the game's.
  bool takeKey(std::int64_t steadyMicros) {
    if (!paused_) {
      return false;
    }
    set(false, steadyMicros);
    return true;
  }

  // The steady clock without its paused stretches, from the start: the clock the game's
  // timeline is paced by. It stands still while paused.
  std::int64_t wallMicros(std::int64_t steadyMicros) const {
    return (paused_ ? pausedAt_ : steadyMicros) - start_ - pausedTotal_;
  }

 private:
  void set(bool paused, std::int64_t steadyMicros) {
    if (paused == paused_) {
      return;
    }
    if (paused) {
      pausedAt_ = steadyMicros;
    } else {
      pausedTotal_ += steadyMicros - pausedAt_;
    }
    paused_ = paused;
  }

  std::int64_t start_;
  bool paused_ = false;
  std::int64_t pausedAt_ = 0;
  std::int64_t pausedTotal_ = 0;
};

// The picture as the window shows it while paused: every colour at half its brightness. `to`
// takes `from` dimmed (it may be `from` itself), as many bytes as both hold.
inline void dimPicture(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) {
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    to[i] = static_cast<std::uint8_t>(from[i] / 2);
  }
}

}  // namespace vorlix
