#pragma once

// The windowed backend: the picture in a resizable window, the speaker on the sound card, the
// keyboard and gamepads, and real time paced in ticks.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_time.h"
#include "hosts/window/keys.h"
#include "hosts/window/scaling.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
union SDL_Event;

namespace vorlix {

// The window could not be opened; the message is the system's reason.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SdlHost : public Host, private SdlClock::Chores {
 public:
  SdlHost();  // opens the window and the sound; WindowError when there is no display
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
  void takeEvents(Keyboard* keyboard) override { pump(keyboard); }
  void show() override { present(); }
  void showIfNeeded() override { presentIfNeeded(); }
  void showIfAsked() override;

  // Takes every waiting event: keys into the buffer, window changes, gamepads, quitting.
  void pump(Keyboard* keyboard);
  void handle(const SDL_Event& event, Keyboard* keyboard);
  void push(Keyboard* keyboard, const Key& key);
  void toggleFullscreen();

  // Shows the screen when it changed, or when the window needs drawing again.
  void presentIfNeeded();
  void present();
  // Takes the screen's picture; false when the player would see no difference.
  bool takeScreen();
  void presentWithRenderer();
  // Draws into the window's own pixels; with `onlyChangedRows`, just the rows that changed
  // since the last picture.
  void presentOnSurface(bool onlyChangedRows);
  SDL_Texture* scaledOnGraphicsCard(const PictureLayout& layout, int width);
  SDL_Texture* scaledOnProcessor(const PictureLayout& layout);

  SdlClock clock_;
  Library library_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screenTexture_ = nullptr;  // the screen at one texel a pixel
  SDL_Texture* sharpTexture_ = nullptr;   // blown up by whole numbers, hard edges (or, scaled
                                          // on the processor, the finished picture)
  int screenTextureWidth_ = 0;
  int sharpWidth_ = 0;
  int sharpHeight_ = 0;
  bool pictureStale_ = true;  // the textures do not hold rgb_ yet
  bool processorScaling_ = false;
  SharpScaler scaler_;
  std::vector<std::uint32_t> frame_;  // the scaled picture, drawn on the processor
  const void* frameSurface_ = nullptr;
  PixelRect framePlace_;
  std::vector<std::uint8_t> drawnRgb_;  // the picture in the window's pixels
  std::uint64_t shownVersion_ = 0;
  int shownWidth_ = 0;
  bool everShown_ = false;
  bool redraw_ = true;
  std::vector<std::uint8_t> rgb_;  // the picture shown
  std::vector<std::uint8_t> nextRgb_;
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;

  bool dropText_ = false;  // the next text belongs to a key already handled
  struct Pad {
    _SDL_GameController* controller = nullptr;
    StickArrows stick;
  };
  std::map<std::int32_t, Pad> pads_;

  bool devicesOpen_ = false;
  SdlAudio audio_{clock_};
};

}  // namespace vorlix
