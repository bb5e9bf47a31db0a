#pragma once

// The windowed backend: the picture in a resizable window, the speaker on the sound card, the
// keyboard and gamepads, and the game's timeline paced by real time. Each is a part of its own;
// the host starts SDL, puts the parts together and answers the services' calls with them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/realtime/realtime_run.h"
#include "hosts/realtime/volume.h"
#include "hosts/script/run_options.h"
#include "hosts/script/script.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_time.h"
#include "hosts/sdl/sdl_video.h"
#include "hosts/window/notice.h"
#include "hosts/window/settings.h"
#include "hosts/window/title.h"
#include "platform/platform.h"

namespace vorlix {

class SdlHost : public Host, private SdlClock::Chores, private SdlInput::Listener {
 public:
  // Opens the window as `choices` say (the sound and the gamepads follow the first picture);
  // WindowError when there is no display.
  explicit SdlHost(const WindowChoices& choices);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The window's icon: `size` x `size` RGBA pixels, put on the window with the first picture.
  void setIcon(const std::vector<std::uint8_t>& rgba, int size);

  // The run is written down by `recorder` as it goes (none: not written down).
  void record(std::unique_ptr<ReplayRecorder> recorder);
  // The run is a replay being watched: keys, time of day and tick from `script` and `options`,
  // the player's keys kept from the game (Esc ends the replay, the Pause key pauses it).
  void watch(const Script& script, const RunnerOptions& options);
  // The game the run plays, looked at for the ends of games.
  void setGame(const Game& game) { run_->setGame(&game); }
  // Hears the replay's file each time a game has ended and is written in it.
  void onGameWritten(std::function<void(const std::string& path)> listener) {
    run_->onGameWritten(std::move(listener));
  }
  // A word for the player from another thread of the program (the shared table's answer):
  // shown as a notice at the window's next look at its events.
  void tellLater(std::string notice);
  // Writes what the replay still holds back, with its end when the run was cut short, and the
  // window's new size if not yet remembered; the program ends.
  void finish();
  // The date and time the run started.
  const std::tm& startLocal() const { return clock_.startLocal(); }
  // The watched replay is over: its last picture stays, with a notice, until a key or the
  // window's close.
  void showEndOfReplay();

  // Host
  std::int64_t nowMicros() override { return run_->nowMicros(); }
  int startSecondOfDay() override { return startSecondOfDay_; }
  void pollInput(Keyboard& keyboard) override;
  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override;
  void endTick() override;
  void toneScheduled(const Tone& tone) override { audio_.toneScheduled(tone); }
  // A failed save is told on standard error and stays in the window's title until a save works.
  void scoresSaved(std::string_view failure) override;

 private:
  // SDL itself: started before the window and stopped after everything opened on it.
  class Library {
   public:
    Library();  // WindowError when SDL cannot start
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

   private:
    static void watchSignals();
  };

  // What waits for the first picture: the icon, the sound card and the gamepads.
  void afterFirstPicture();
  void putIcon();

  // SdlClock::Chores
  void takeEvents() override;
  void showIfNeeded() override;
  std::optional<std::int64_t> nextChange() const override;
  void showIfAsked();

  // SdlInput::Listener
  void shortcut(Shortcut which) override;
  void key(const Key& key) override;
  bool noKeyWaiting() const override;
  void windowLeft() override;
  void closed() override;
  // The pause's state reaches the sound, the picture and the title.
  void followPause();
  // The sound card's buffers follow the timeline where it stands now, paused or not.
  void followTimeline();
  // Keeps a change the player made in the settings file; a failure is one line on stderr.
  void remember(std::string_view key, std::string_view value);
  // A size the player gave the window is remembered once it has stood a moment (a drag of the
  // window's edge passes many), or when the program ends.
  void rememberSize(bool now);
  // The window's title and the notices over the picture, each notice while it lasts.
  void updateTitle();
  // The text cursor, while a line is typed.
  std::optional<CursorMark> cursor() const;

  // The screen the game draws on; none before a Platform stands on this host.
  const Screen* screen() const;
  // Shows the screen when the player would see a difference, or when the window needs drawing
  // again; the devices open after the first picture.
  void present();

  // Opened in this order and closed in the reverse: the clock runs from the very start, and
  // SDL stops only after everything opened on it is closed.
  SdlClock clock_;
  Library library_;
  SdlVideo video_;
  SdlInput input_;
  Volume volume_;
  SdlAudio audio_{clock_, volume_};
  std::optional<std::filesystem::path> settingsFile_;
  std::unique_ptr<RealtimeRun> run_;
  int startSecondOfDay_ = 0;
  bool watching_ = false;         // a replay: the player's keys do not reach the game
  bool replayOver_ = false;       // ... and it has ended
  bool closeAsked_ = false;       // a key or a close after the replay's end
  Keyboard* keyboard_ = nullptr;  // the one the game last read
  TitleNotice notice_;
  // A failed save is told over the picture for this long; the title keeps it until a save works.
  static constexpr std::int64_t kSaveNoticeMicros = 10'000'000;
  // A word told from another thread is shown this long.
  static constexpr std::int64_t kToldMicros = 4'000'000;
  TitleNotice saveNotice_;
  bool firstPictureShown_ = false;
  std::vector<std::uint8_t> icon_;  // until it is on the window
  int iconSize_ = 0;
  // When the window's events were last taken, on the steady clock; a look within
  // kFreshLookMicros of it is left out.
  static constexpr std::int64_t kFreshLookMicros = 2000;
  std::optional<std::int64_t> lastLook_;
  TitleStatus title_;
  std::mutex toldMutex_;
  std::optional<std::string> told_;  // from tellLater, not shown yet
  static constexpr std::int64_t kSizeStandsMicros = 1'000'000;
  std::optional<WindowSize> sizeToRemember_;
  std::int64_t sizeChangedAt_ = 0;
};

}  // namespace vorlix
