/*
 * Drains SDL's event queue and turns what it finds into keys and shortcuts for the listener or
 * into size and redraw calls on the picture. pump() takes the events one by one and handle() sorts
 * them by type. A key press goes through keyDown(), whose outcome may be a shortcut, a key, or
 * word that the text event after it is to be dropped; dropText_ carries that word from onKey() to
 * onText(). Gamepads live in pads_ under SDL's instance id, from the event that adds them to the
 * one that removes them.
 */
#include "hosts/sdl/sdl_input.h"

#include <SDL.h>

#include <optional>
#include <utility>

namespace vorlix {

namespace {

// The keys the game takes by their place on the keyboard.
PhysicalKey physicalKey(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP:
      return PhysicalKey::Up;
    case SDL_SCANCODE_DOWN:
      return PhysicalKey::Down;
    case SDL_SCANCODE_LEFT:
      return PhysicalKey::Left;
    case SDL_SCANCODE_RIGHT:
      return PhysicalKey::Right;
    case SDL_SCANCODE_HOME:
      return PhysicalKey::Home;
    case SDL_SCANCODE_END:
      return PhysicalKey::End;
    case SDL_SCANCODE_PAGEUP:
      return PhysicalKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return PhysicalKey::PageDown;
    case SDL_SCANCODE_INSERT:
      return PhysicalKey::Insert;
    case SDL_SCANCODE_DELETE:
      return PhysicalKey::Delete;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
      return PhysicalKey::Return;
    case SDL_SCANCODE_KP_ENTER:
      return PhysicalKey::KeypadEnter;
    case SDL_SCANCODE_SPACE:
      return PhysicalKey::Space;
    case SDL_SCANCODE_BACKSPACE:
      return PhysicalKey::Backspace;
    case SDL_SCANCODE_ESCAPE:
      return PhysicalKey::Escape;
    case SDL_SCANCODE_TAB:
      return PhysicalKey::Tab;
    case SDL_SCANCODE_F11:
      return PhysicalKey::F11;
    case SDL_SCANCODE_F12:
      return PhysicalKey::F12;
    case SDL_SCANCODE_PAUSE:
      return PhysicalKey::Pause;
    case SDL_SCANCODE_KP_MINUS:
      return PhysicalKey::KeypadMinus;
    case SDL_SCANCODE_KP_PLUS:
      return PhysicalKey::KeypadPlus;
    case SDL_SCANCODE_KP_0:
      return PhysicalKey::Keypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return PhysicalKey::KeypadPeriod;
    default:
      break;
  }
  // SDL numbers F1 to F10 in a row, and the sum needs PhysicalKey to list them in the same order:
  // F3 lies 2 after F1 in both.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::F1) + (code - SDL_SCANCODE_F1));
  }
  // Keypad 1 to 9 follow each other as well, so keypad 7 becomes Keypad1 + 6. SDL puts keypad 0
  // after 9, which is why it has a case of its own above.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Keypad1) +
                                    (code - SDL_SCANCODE_KP_1));
  }
  return PhysicalKey::Other;
}

// The gamepad buttons the game listens to.
PadButton padButton(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    default:
      return PadButton::Other;
  }
}

}  // namespace

SdlInput::SdlInput(SdlVideo& video, Listener& listener, KeyBindings extraKeys)
    : video_(video), listener_(listener), extraKeys_(std::move(extraKeys)) {
  // From here on SDL sends typed characters as SDL_TEXTINPUT events, beside the key events.
  SDL_StartTextInput();
}

SdlInput::~SdlInput() {
  // SDL must still be running here; SdlHost sees to it by declaring its input after its library.
  for (auto& [id, pad] : pads_) {
    SDL_GameControllerClose(pad.controller);
  }
}

void SdlInput::openGamepads() {
  // A failure is only logged. Gamepads already plugged in are announced by SDL with the same added
  // event as later ones, so onPadAdded() opens both kinds.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_Log("vorlix: no gamepads: %s", SDL_GetError());
  }
}

void SdlInput::pump(const Screen* screen) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    handle(event, screen);
  }
}

void SdlInput::handle(const SDL_Event& event, const Screen* screen) {
  switch (event.type) {
    case SDL_QUIT:
      listener_.closed();
      break;
    case SDL_KEYDOWN:
      onKey(event.key, screen);
      break;
    case SDL_TEXTINPUT:
      onText(event.text);
      break;
    case SDL_WINDOWEVENT:
      onWindow(event.window);
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      onRenderReset(event.type);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      onPadAdded(event.cdevice);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      onPadRemoved(event.cdevice);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      onPadButton(event.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      onPadAxis(event.caxis);
      break;
    default:
      break;
  }
}

void SdlInput::onKey(const SDL_KeyboardEvent& event, const Screen* screen) {
  KeyDown press;
  press.key = physicalKey(event.keysym.scancode);
  press.numLock = (event.keysym.mod & KMOD_NUM) != 0;
  press.alt = (event.keysym.mod & KMOD_ALT) != 0;
  press.ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
  press.repeat = event.repeat != 0;
  // The character of the key on the player's layout: SDL names the printable keys by it.
  if (event.keysym.sym > ' ' && event.keysym.sym <= '~') {
    press.symbol = static_cast<char>(event.keysym.sym);
    // Capitals are folded to small letters, 'Q' to 'q', so that a letter reaches keyDown() in one
    // form.
    if (press.symbol >= 'A' && press.symbol <= 'Z') {
      press.symbol = static_cast<char>(press.symbol - 'A' + 'a');
    }
  }
  // Without a screen the press counts as made on the text screen, yet lineEditing below stays
  // false, since it asks for a real screen.
  press.onTextScreen = screen == nullptr || screen->mode() == Screen::kTextMode;
  // Lines are typed only on the text screen; a held Backspace rubs out while it is held.
  press.lineEditing =
      screen != nullptr && screen->mode() == Screen::kTextMode && listener_.noKeyWaiting();
  const KeyOutcome outcome = keyDown(press, extraKeys_);
  // Set anew by every press: a wish to drop text that no text followed ends with the next key
  // instead of swallowing a later character.
  dropText_ = outcome.dropText;
  if (outcome.shortcut != Shortcut::None) {
    listener_.shortcut(outcome.shortcut);
  }
  if (outcome.key) {
    listener_.key(*outcome.key);
  }
}

void SdlInput::onText(const SDL_TextInputEvent& event) {
  // Swallows one text event, the one belonging to the key that onKey() has already handled.
  if (dropText_) {
    dropText_ = false;
    return;
  }
  for (const Key& key : textKeys(event.text)) {
    listener_.key(key);
  }
}

void SdlInput::onWindow(const SDL_WindowEvent& event) {
  switch (event.event) {
    // SDL sends this for every change of size, whether the player or the program made it, so the
    // size is taken here; the events below ask only for a redraw.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      video_.sizeChanged(event.data1, event.data2);
      video_.redraw();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      video_.redraw();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      listener_.windowLeft();
      break;
    default:
      break;
  }
}

void SdlInput::onRenderReset(std::uint32_t type) {
  // A device reset loses the textures themselves, a targets reset only what was drawn into them,
  // so the second needs less made anew.
  if (type == SDL_RENDER_DEVICE_RESET) {
    video_.renderDeviceReset();
  } else {
    video_.renderTargetsReset();
  }
}

void SdlInput::onPadAdded(const SDL_ControllerDeviceEvent& event) {
  // In the added event `which` is a device index, in the other gamepad events an instance id. The
  // map is keyed by the instance id, so it has to be asked for after opening.
  if (SDL_GameController* controller = SDL_GameControllerOpen(event.which)) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts the openings of a gamepad: closing the second one here gives back the extra count
    // and leaves the first working.
    if (pads_.contains(id)) {
      SDL_GameControllerClose(controller);
    } else {
      pads_[id].controller = controller;
    }
  }
}

void SdlInput::onPadRemoved(const SDL_ControllerDeviceEvent& event) {
  if (auto it = pads_.find(event.which); it != pads_.end()) {
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
  }
}

void SdlInput::onPadButton(const SDL_ControllerButtonEvent& event) {
  if (const std::optional<Key> key = padButtonDown(padButton(event.button))) {
    listener_.key(*key);
  }
}

void SdlInput::onPadAxis(const SDL_ControllerAxisEvent& event) {
  auto it = pads_.find(event.which);
  // Motion from a gamepad that is not open, or is already removed, has no stick state to work on.
  if (it == pads_.end()) {
    return;
  }
  // An event moves one axis, so it gives one key at most. Each pad keeps its own StickArrows, so
  // that two sticks do not disturb each other.
  std::optional<Key> key;
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    key = it->second.stick.moveX(event.value);
  }
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    key = it->second.stick.moveY(event.value);
  }
  if (key) {
    listener_.key(*key);
  }
}

}  // namespace vorlix
