#pragma once

// The keyboard, the gamepads and the window's own events. What a key means to the game is
// decided in hosts/realtime/keys.h; here SDL's events are taken and handed on: keys into the
// keyboard buffer, window changes to the picture, a closed window (or a signal that ends the
// program) to the listener.

#include <SDL_gamecontroller.h>

#include <cstdint>
#include <map>

#include "hosts/realtime/keys.h"
#include "hosts/sdl/sdl_video.h"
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
  // Where the keys go.
  class Listener {
   public:
    // One of the window's own keys.
    virtual void shortcut(Shortcut which) = 0;
    // A key for the game.
    virtual void key(const Key& key) = 0;
    // True while no key of the game's waits to be read: a held Backspace then rubs out as long
    // as it is held.
    virtual bool noKeyWaiting() const = 0;
    // The window lost the focus or was minimised.
    virtual void windowLeft() = 0;
    // The player closed the window, or the program got a signal that ends it.
    virtual void closed() = 0;

   protected:
    ~Listener() = default;
  };

  // Window changes go to `video`, keys to `listener`; `extraKeys` are the player's extra keys
  // for play. Typed text is taken from here on.
  SdlInput(SdlVideo& video, Listener& listener, KeyBindings extraKeys);
  ~SdlInput();  // closes the gamepads
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Starts looking for gamepads; without them the keyboard still plays.
  void openGamepads();

  // Takes every waiting event: keys, window changes, gamepads, quitting. On `screen` the keys
  // learn whether a line of text is being typed.
  void pump(const Screen* screen);

 private:
  void handle(const SDL_Event& event, const Screen* screen);
  void onKey(const SDL_KeyboardEvent& event, const Screen* screen);
  void onText(const SDL_TextInputEvent& event);
  void onWindow(const SDL_WindowEvent& event);
  void onRenderReset(std::uint32_t type);
  void onPadAdded(const SDL_ControllerDeviceEvent& event);
  void onPadRemoved(const SDL_ControllerDeviceEvent& event);
  void onPadButton(const SDL_ControllerButtonEvent& event);
  void onPadAxis(const SDL_ControllerAxisEvent& event);

  SdlVideo& video_;
  Listener& listener_;
  KeyBindings extraKeys_;
  bool dropText_ = false;  // the next text belongs to a key already handled
  struct Pad {
    SDL_GameController* controller = nullptr;
    StickArrows stick;
  };
  std::map<std::int32_t, Pad> pads_;
};

}  // namespace vorlix
