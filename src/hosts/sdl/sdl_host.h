#pragma once

// The windowed backend: the picture in a resizable window, the speaker on the sound card, the
// keyboard and gamepads, and real time paced in ticks. Each is a part of its own; the host
// starts SDL, puts the parts together and answers the services' calls with them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_time.h"
#include "hosts/sdl/sdl_video.h"
#include "hosts/window/notice.h"
#include "hosts/window/settings.h"
#include "hosts/window/title.h"
#include "hosts/window/volume.h"
#include "platform/platform.h"

namespace vorlix {

class SdlHost : public Host, private SdlClock::Chores, private SdlInput::Shortcuts {
 public:
  // Opens the window as `choices` say (the sound and the gamepads follow the first picture);
  // WindowError when there is no display.
  explicit SdlHost(const WindowChoices& choices);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The window's icon: `size` x `size` RGBA pixels.
  void setIcon(const std::vector<std::uint8_t>& rgba, int size);

  // Host
  std::int64_t nowMicros() override;
  int startSecondOfDay() override { return clock_.startSecondOfDay(); }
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
  };

  void openDevices();

  // SdlClock::Chores
  void takeEvents(Keyboard* keyboard) override;
  void show() override { present(); }
  void showIfNeeded() override;
  void showIfAsked() override;

  // SdlInput::Shortcuts
  void shortcut(Shortcut which) override;
  // Keeps a change the player made in the settings file; a failure is one line on stderr.
  void remember(std::string_view key, std::string_view value);
  // The window's title, with a notice while it lasts.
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
  TitleNotice notice_;
  bool devicesOpen_ = false;  // the sound card and the gamepads
  TitleStatus title_;
};

}  // namespace vorlix
