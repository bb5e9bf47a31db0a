#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

namespace vorlix {

namespace {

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
    case SDL_SCANCODE_KP_0:
      return PhysicalKey::Keypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return PhysicalKey::KeypadPeriod;
    default:
      break;
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::F1) + (code - SDL_SCANCODE_F1));
  }
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Keypad1) +
                                    (code - SDL_SCANCODE_KP_1));
  }
  return PhysicalKey::Other;
}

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

SdlHost::Library::Library() {
  // Only drivers that show a window on a screen; SDL_VIDEODRIVER still names any other.
  // (Wayland only where a compositor is named: its library complains aloud otherwise.)
  SDL_SetHintWithPriority(
      SDL_HINT_VIDEODRIVER,
      SDL_getenv("WAYLAND_DISPLAY") != nullptr ? "x11,wayland,KMSDRM" : "x11,KMSDRM",
      SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw WindowError(SDL_GetError());
  }
}

SdlHost::Library::~Library() {
  SDL_Quit();
}

SdlHost::SdlHost() {
  SDL_StartTextInput();
  // The sound card and the gamepads are opened once the first picture is up (see present()):
  // the player sees the game sooner, and nothing sounds before it anyway.
}

void SdlHost::openDevices() {
  devicesOpen_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_Log("vorlix: no gamepads: %s", SDL_GetError());
  }
  audio_.open();
}

SdlHost::~SdlHost() {
  for (auto& [id, pad] : pads_) {
    SDL_GameControllerClose(pad.controller);
  }
}

std::int64_t SdlHost::nowMicros() {
  return clock_.nowMicros();
}

void SdlHost::setIcon(const std::vector<std::uint8_t>& rgba, int size) {
  std::vector<std::uint8_t> pixels = rgba;  // SDL wants to be able to write them
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    SDL_SetWindowIcon(video_.window(), icon);
    SDL_FreeSurface(icon);
  }
}

// ---------------------------------------------------------------- input

void SdlHost::push(Keyboard* keyboard, const Key& key) {
  if (keyboard != nullptr) {
    keyboard->push(key);  // a full buffer drops the key, as on the PC
  }
}

void SdlHost::handle(const SDL_Event& event, Keyboard* keyboard) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{};
    case SDL_KEYDOWN: {
      KeyDown press;
      press.key = physicalKey(event.key.keysym.scancode);
      press.numLock = (event.key.keysym.mod & KMOD_NUM) != 0;
      press.alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      press.repeat = event.key.repeat != 0;
      // Lines are typed only on the text screen; a held Backspace rubs out while it is held.
      press.lineEditing = screen() != nullptr && screen()->mode() == Screen::kTextMode &&
                          keyboard != nullptr && keyboard->empty();
      const KeyOutcome outcome = keyDown(press);
      dropText_ = outcome.dropText;
      if (outcome.toggleFullscreen) {
        video_.toggleFullscreen();
      }
      if (outcome.key) {
        push(keyboard, *outcome.key);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (dropText_) {
        dropText_ = false;
        break;
      }
      for (const Key& key : textKeys(event.text.text)) {
        push(keyboard, key);
      }
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          video_.redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      video_.renderDeviceReset();
      break;
    case SDL_RENDER_TARGETS_RESET:
      video_.renderTargetsReset();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (pads_.contains(id)) {
          SDL_GameControllerClose(controller);
        } else {
          pads_[id].controller = controller;
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(event.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second.controller);
        pads_.erase(it);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (const std::optional<Key> key = padButtonDown(padButton(event.cbutton.button))) {
        push(keyboard, *key);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (auto it = pads_.find(event.caxis.which); it != pads_.end()) {
        std::optional<Key> key;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          key = it->second.stick.moveX(event.caxis.value);
        }
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          key = it->second.stick.moveY(event.caxis.value);
        }
        if (key) {
          push(keyboard, *key);
        }
      }
      break;
    default:
      break;
  }
}

void SdlHost::pump(Keyboard* keyboard) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    handle(event, keyboard);
  }
}

void SdlHost::pollInput(Keyboard& keyboard) {
  pump(&keyboard);
  showIfAsked();
}

void SdlHost::showIfAsked() {
  if (video_.redrawAsked()) {
    present();
  }
}

// ---------------------------------------------------------------- time

void SdlHost::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  clock_.waitUntil(why, untilMicros, keyboard, *this);
}

void SdlHost::endTick() {
  clock_.endTick(platform_ != nullptr ? &platform_->keyboard() : nullptr, *this);
}

// ---------------------------------------------------------------- picture

const Screen* SdlHost::screen() const {
  return platform_ != nullptr ? &platform_->screen() : nullptr;
}

void SdlHost::showIfNeeded() {
  const Screen* shown = screen();
  if (shown != nullptr && video_.needsPresenting(*shown)) {
    present();
  }
}

void SdlHost::present() {
  if (video_.present(screen()) && !devicesOpen_) {
    openDevices();
  }
}

}  // namespace vorlix
