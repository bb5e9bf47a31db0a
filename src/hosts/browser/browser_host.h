#pragma once

// The page's backend: the picture on a canvas, keys from the keyboard and gamepads, the
// speaker through WebAudio, and real time paced in ticks that sleep in the browser. The page
// (page.js) calls the functions below it as its events arrive; what the player sees outside
// the game's picture (a pause, a failed save, the end) the page shows beside it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/web/page_clock.h"
#include "hosts/web/page_input.h"
#include "hosts/web/page_picture.h"
#include "hosts/window/synth.h"
#include "platform/platform.h"

namespace vorlix {

class BrowserHost : public Host, private PageClock::Wall, private PageClock::Chores {
 public:
  // Files are kept in this folder, which the page keeps in the browser's IndexedDB.
  static constexpr const char* kFilesFolder = "/vorlix";

  // Takes the page's events from here on.
  BrowserHost();
  ~BrowserHost() override;
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // What the page's test hook reads of the game, as JSON members made by the program.
  void setStateProbe(std::function<std::string()> probe) { probe_ = std::move(probe); }
  // The program ended, with `status` (0: the player quit).
  void ended(int status);

  // Host
  std::int64_t nowMicros() override { return clock_.nowMicros(); }
  int startSecondOfDay() override { return startSecondOfDay_; }
  void pollInput(Keyboard& keyboard) override;
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override;
  void endTick() override;
  void toneScheduled(const Tone& tone) override;
  void scoresSaved(std::string_view failure) override;

  // --- the page's events ---
  // A key went down. Returns what the page does with it: bit 0 the browser leaves it alone,
  // bit 1 the page goes to or leaves fullscreen.
  int keyDown(const PageKey& press, bool pauseKey);
  // The pause button, or the Pause key.
  void togglePause();
  // The page was hidden or shown again.
  void visibilityChanged(bool hidden);
  // The area for the picture is now `width` x `height` device pixels.
  void resize(int width, int height);
  // The sound card is open at `sampleRate`; `samples` come at a time.
  void startSound(int sampleRate, int samples);
  // The next `samples` of sound, 16-bit.
  const std::int16_t* renderSound(int samples);
  // The picture last drawn, for the test hook.
  const PagePicture& picture() const { return picture_; }
  // The test hook's reading: the host's state and the game's, as one JSON object.
  const std::string& state();

 private:
  // PageClock::Wall
  std::int64_t micros() override;
  void sleep(std::int64_t micros) override;
  // PageClock::Chores
  void takeEvents(Keyboard* keyboard) override;
  void show() override;

  void draw();
  void pauseChanged();

  PageClock clock_{*this};
  int startSecondOfDay_ = 0;
  PagePicture picture_;
  PagePads pads_;
  std::vector<int> padsSeen_;
  std::vector<Key> arrived_;  // keys not yet taken into the keyboard buffer
  bool redrawAsked_ = false;
  bool filesReady_ = false;
  const char* waitingFor_ = "start";
  std::optional<ToneSynth> synth_;
  std::optional<PlaybackClock> playback_;
  std::vector<std::int16_t> samples_;
  std::uint64_t soundingSamples_ = 0;  // samples rendered that were not silent
  std::uint64_t keysTaken_ = 0;
  std::function<std::string()> probe_;
  std::string state_;
};

}  // namespace vorlix
