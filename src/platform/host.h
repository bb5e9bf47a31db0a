#pragma once

// What a backend gives the services: the clock the game runs by, the input, the waits, the
// pace of play and the sound on a real device.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace vorlix {

class Platform;

// One tick of play lasts this long on every host, so the window and the scripted runs play at
// one pace (18.2 ticks a second, the PC's clock tick).
inline constexpr std::int64_t kTickMicros = 55000;

// One tone on the speaker's timeline (times in microseconds since the program started). A rest
// (the silent part of a music note) has frequency 0.
struct Tone {
  std::int64_t startMicros = 0;
  std::int64_t durationMicros = 0;
  int frequency = 0;
};

enum class SoundMode { Foreground, Background };

// What a wait is waiting for; the headless backend moves its clock differently for each.
enum class WaitReason {
  Key,    // a key press (waiting key read, line input, the start-key wait)
  Clock,  // the seconds clock (the pause after a lost man)
  Sound,  // the speaker (foreground tone, full background queue)
};

// The line a host prints on standard error when the high-score table could not be saved.
inline std::string scoresNotSavedLine(std::string_view reason) {
  return "vorlix: the high-score table was not saved: " + std::string(reason);
}

// The backend under the services.
class Host {
 public:
  virtual ~Host() = default;
  // Called once by the Platform that stands on this host.
  virtual void attach(Platform& platform) { platform_ = &platform; }
  // Called by that Platform as it goes: the host may outlive it, and must not look at it then.
  void detach(const Platform& platform) {
    if (platform_ == &platform) {
      platform_ = nullptr;
    }
  }
  // Microseconds since the program started, on the clock the game runs by.
  virtual std::int64_t nowMicros() = 0;
  // Seconds since midnight when the program started.
  virtual int startSecondOfDay() = 0;
  // Delivers the input that has arrived into the keyboard buffer. Called by every key read.
  virtual void pollInput(Keyboard& keyboard) = 0;
  // Idles: for WaitReason::Key until a key arrives (untilMicros < 0) or untilMicros; for the
  // others until untilMicros. May return early; callers check again and call again.
  virtual void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) = 0;
  // The end of one tick of play: paces the game and shows the picture.
  virtual void endTick() = 0;
  // A tone (or rest) was put on the speaker's timeline.
  virtual void toneScheduled(const Tone& /*tone*/) {}
  // The high-score table was saved (`failure` empty), or could not be and why. The game's
  // picture says nothing of it; a host tells the player in its own way.
  virtual void scoresSaved(std::string_view /*failure*/) {}
  // The game's folder may be shared with programs that each keep a copy of it and store it
  // elsewhere (the tabs of a web page). Before a file of the folder is opened, the host brings
  // `path` up to date from where the folder is stored; a file opened for output (`writing`)
  // also takes the folder's lock, held until fileClosed. A host whose folder is the disk
  // itself (the headless host, the window) has nothing to do: the file is what is stored.
  virtual void fileOpening(const std::string& /*path*/, bool /*writing*/) {}
  // A file opened for output is closed: `written` when it now holds what was written, not
  // when the write failed or was given up. The host stores it and lets go of the lock.
  virtual void fileClosed(const std::string& /*path*/, bool /*written*/) {}

 protected:
  Platform* platform_ = nullptr;
};

}  // namespace vorlix
