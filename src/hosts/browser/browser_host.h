#pragma once

// The page's backend: the picture on a canvas, keys from the keyboard and gamepads, the
// speaker through WebAudio, and the game's timeline paced by real time in sleeps that let the
// browser run, the same timeline as in the window and the scripted runs. Every run is written
// down as a replay beside the table. The page (page.js) calls the functions below it as its
// events arrive; what the player sees outside the game's picture (a pause, a failed save, the
// end) the page shows beside it.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/realtime/realtime_run.h"
#include "hosts/realtime/synth.h"
#include "hosts/realtime/volume.h"
#include "hosts/script/run_options.h"
#include "hosts/web/page_input.h"
#include "hosts/web/page_picture.h"
#include "hosts/web/page_wall.h"
#include "platform/platform.h"

namespace vorlix {

class BrowserHost : public Host, private PageWall::Browser {
 public:
  // Files are kept in this folder, which the page keeps in the browser's IndexedDB; the
  // replays in its replays folder.
  static constexpr const char* kFilesFolder = "/vorlix";
  // A replay to watch, put there by the page before the program starts, and the scratch folder
  // it is watched in (kept nowhere).
  static constexpr const char* kWatchedReplay = "/watch.replay";
  static constexpr const char* kWatchFolder = "/watch";

  // Takes the page's events from here on.
  BrowserHost();
  ~BrowserHost() override;
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // What the page's test hook reads of the game, as JSON members made by the program.
  void setStateProbe(std::function<std::string()> probe) { probe_ = std::move(probe); }
  // The game the run plays, looked at for the ends of games (none: it is gone).
  void setGame(const Game* game) { run_->setGame(game); }
  // The run watches `script` instead of taking the player's keys, on its options' clock.
  void watch(const Script& script, const RunnerOptions& options);
  bool watching() const { return watching_; }
  // The replay to watch cannot be: the page says why, and the program ends.
  void cannotWatch(const std::string& problem);
  // The program ended, with `status` (0: the player quit).
  void ended(int status);

  // Host
  std::int64_t nowMicros() override { return run_->nowMicros(); }
  int startSecondOfDay() override { return startSecondOfDay_; }
  void pollInput(Keyboard& keyboard) override;
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override;
  void endTick() override;
  void toneScheduled(const Tone& tone) override;
  void scoresSaved(std::string_view failure) override;
  void fileOpening(const std::string& path, bool writing) override;
  void fileClosed(const std::string& path, bool written) override;

  // --- the page's events ---
  // A key went down. Returns what the page does with it: bit 0 the browser leaves it alone,
  // bit 1 the page goes to or leaves fullscreen.
  int keyDown(const PageKey& press, bool pauseKey);
  // The pause button, or the Pause key.
  void togglePause();
  // The page was hidden or lost the focus.
  void left();
  // A tap on the picture: any key, where the game waits for one and no line is typed.
  void tap();
  // The sound's loudness, as the player set it.
  void setVolume(const Volume& volume) { volume_ = volume; }
  // The area for the picture is now `width` x `height` device pixels.
  void resize(int width, int height);
  // The sound card is open at `sampleRate`; `samples` come at a time.
  void startSound(int sampleRate, int samples);
  // The next `samples` of sound, 16-bit.
  const std::int16_t* renderSound(int samples);
  // Tones wait to be heard, or are sounding.
  bool soundQueued() const { return synth_ && synth_->queued() > 0; }
  // The page goes away, or the player asks for the replay: what it still holds back is
  // written. Returns the replay's file (empty when the run is not written down).
  const std::string& flushReplay();
  // The picture last drawn, for the test hook.
  const PagePicture& picture() const { return picture_; }
  // The test hook's reading: the host's state and the game's, as one JSON object.
  const std::string& state();

 private:
  // PageWall::Browser
  std::int64_t steadyMicros() override;
  void sleep(std::int64_t micros) override;
  bool readsPads() override { return !padsSeen_.empty(); }
  void takeEvents() override;
  void show() override;

  // A key for the game: it enters the timeline, once the page has read the game's files.
  void key(const Key& key);
  // Once the page has read the game's files: the replay starts, with the table as read.
  void startRun();
  // The replay's file; empty before the run is written down.
  std::string replayPath() const;
  void draw();
  void pauseChanged();
  // Tells the page which of its touch controls the game has a use for now.
  void followControls();

  PageWall wall_{*this};
  std::optional<RealtimeRun> run_{std::in_place, wall_, kTickMicros};
  bool watching_ = false;
  bool watchStopped_ = false;
  int controls_ = -1;  // as the page was last told
  Volume volume_;
  std::tm startLocal_{};
  int startSecondOfDay_ = 0;
  PagePicture picture_;
  PagePads pads_;
  std::vector<int> padsSeen_;
  std::vector<Key> arrived_;  // keys that came before the page had read the game's files
  bool filesReady_ = false;
  std::uint64_t replayWritesKept_ = 0;
  const char* waitingFor_ = "start";
  std::optional<ToneSynth> synth_;
  std::optional<PlaybackClock> playback_;
  std::vector<std::int16_t> samples_;
  std::uint64_t soundingSamples_ = 0;  // samples rendered that were not silent
  std::uint64_t keysTaken_ = 0;
  std::function<std::string()> probe_;
  std::string state_;
  std::string replayPath_;  // as flushReplay last gave it
};

}  // namespace vorlix
