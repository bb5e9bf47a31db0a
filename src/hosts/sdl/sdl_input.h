#pragma once

// The keyboard, the gamepads and the window's own events. What a key means to the game is
// decided in hosts/window/keys.h; here SDL's events are taken and handed on: keys into the
// keyboard buffer, window changes to the picture, a closed window as the end of the program.

#include <SDL_gamecontroller.h>

#include <cstdint>
#include <map>

#include "hosts/sdl/sdl_video.h"
#include "hosts/window/keys.h"
#include "platform/platform.h"

struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_WindowEvent;
struct SDL_ControllerDeviceEvent;
struct SDL_ControllerButtonEvent;
struct SDL_ControllerAxisEvent;
union SDL_Event;

namespace vorlix {

class SdlInput {
 public:
  // Where the window's own keys go.
  class Shortcuts {
   public:
    virtual void shortcut(Shortcut which) = 0;

   protected:
    ~Shortcuts() = default;
  };

  // Window changes go to `video`, the window's own keys to `shortcuts`; `extraKeys` are the
  // player's extra keys for play. Typed text is taken from here on.
  SdlInput(SdlVideo& video, Shortcuts& shortcuts, KeyBindings extraKeys);
  ~SdlInput();  // closes the gamepads
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Starts looking for gamepads; without them the keyboard still plays.
  void openGamepads();

  // Takes every waiting event: keys into the buffer (none: they are dropped), window changes,
  // gamepads, quitting. On `screen` the keys learn whether a line of text is being typed.
  void pump(Keyboard* keyboard, const Screen* screen);

 private:
  void handle(const SDL_Event& event, Keyboard* keyboard, const Screen* screen);
  void onKey(const SDL_KeyboardEvent& event, Keyboard* keyboard, const Screen* screen);
  void onText(const SDL_TextInputEvent& event, Keyboard* keyboard);
  void onWindow(const SDL_WindowEvent& event);
  void onRenderReset(std::uint32_t type);
  void onPadAdded(const SDL_ControllerDeviceEvent& event);
  void onPadRemoved(const SDL_ControllerDeviceEvent& event);
  static void onPadButton(const SDL_ControllerButtonEvent& event, Keyboard* keyboard);
  void onPadAxis(const SDL_ControllerAxisEvent& event, Keyboard* keyboard);

  SdlVideo& video_;
  Shortcuts& shortcuts_;
  KeyBindings extraKeys_;
  bool dropText_ = false;  // the next text belongs to a key already handled
  struct Pad {
    SDL_GameController* controller = nullptr;
    StickArrows stick;
  };
  std::map<std::int32_t, Pad> pads_;
};

}  // namespace vorlix
