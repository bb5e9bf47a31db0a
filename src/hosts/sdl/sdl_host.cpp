#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "hosts/window/scaling.h"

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

// True when the pictures are drawn by the processor: SDL's own renderer, or OpenGL emulated
// in software (a virtual display, a machine without a graphics driver).
bool renderedByProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) {
    return true;
  }
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    return true;
  }
  if (std::string_view(info.name).starts_with("opengl")) {
    using GetString = const unsigned char* (*)(unsigned int);
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name != nullptr) {
      const std::string_view renderer(reinterpret_cast<const char*>(name));
      for (const std::string_view soft :
           {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (renderer.find(soft) != std::string_view::npos) {
          return true;
        }
      }
    }
  }
  return false;
}

// False when this machine plainly has no graphics card to draw with: no render node of the
// kernel's graphics drivers and no NVIDIA device. OpenGL there is emulated on the processor.
bool graphicsDeviceMayExist() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) {
    return true;
  }
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) {
      return true;
    }
  }
  return false;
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
  SDL_Rect usable{0, 0, 1280, 960};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_GetDisplayBounds(0, &usable);
  }
  const int scale = defaultWindowScale(usable.w, usable.h);
  windowedWidth_ = 320 * scale;
  windowedHeight_ = 240 * scale;
  window_ =
      SDL_CreateWindow("VORLIX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowedWidth_,
                       windowedHeight_, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    throw WindowError(SDL_GetError());
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
  if (!x11 || graphicsDeviceMayExist()) {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ == nullptr) {
      const std::string reason = SDL_GetError();
      SDL_DestroyWindow(window_);
      throw WindowError(reason);
    }
    processorScaling_ = renderedByProcessor(renderer_);
    if (processorScaling_ && x11) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  } else {
    processorScaling_ = true;
  }
  if (renderer_ == nullptr) {
    // Without a graphics card the processor paints every pixel either way, and an emulated
    // card costs many times what the picture needs. It is scaled here and goes straight into
    // the window's pixels, only the rows that changed, and from there to X.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_) == nullptr) {
      const std::string reason = SDL_GetError();
      SDL_DestroyWindow(window_);
      throw WindowError(reason);
    }
  }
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
  if (sharpTexture_ != nullptr) {
    SDL_DestroyTexture(sharpTexture_);
  }
  if (screenTexture_ != nullptr) {
    SDL_DestroyTexture(screenTexture_);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  SDL_DestroyWindow(window_);
}

std::int64_t SdlHost::nowMicros() {
  return clock_.nowMicros();
}

void SdlHost::setIcon(const std::vector<std::uint8_t>& rgba, int size) {
  std::vector<std::uint8_t> pixels = rgba;  // SDL wants to be able to write them
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window_, icon);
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
      press.lineEditing = platform_ != nullptr && platform_->screen().mode() == Screen::kTextMode &&
                          keyboard != nullptr && keyboard->empty();
      const KeyOutcome outcome = keyDown(press);
      dropText_ = outcome.dropText;
      if (outcome.toggleFullscreen) {
        toggleFullscreen();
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
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is gone; they are made again at the next picture.
      if (sharpTexture_ != nullptr) {
        SDL_DestroyTexture(sharpTexture_);
      }
      if (screenTexture_ != nullptr) {
        SDL_DestroyTexture(screenTexture_);
      }
      sharpTexture_ = nullptr;
      screenTexture_ = nullptr;
      pictureStale_ = true;
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      pictureStale_ = true;
      redraw_ = true;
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

void SdlHost::toggleFullscreen() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  } else {
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  redraw_ = true;
}

void SdlHost::pollInput(Keyboard& keyboard) {
  pump(&keyboard);
  showIfAsked();
}

void SdlHost::showIfAsked() {
  if (redraw_) {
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

void SdlHost::presentIfNeeded() {
  if (platform_ == nullptr) {
    return;
  }
  if (redraw_ || !everShown_ || platform_->screen().version() != shownVersion_) {
    present();
  }
}

bool SdlHost::takeScreen() {
  const Screen& screen = platform_->screen();
  if (everShown_ && screen.version() == shownVersion_ && screen.pixelWidth() == shownWidth_) {
    return false;
  }
  shownVersion_ = screen.version();
  screen.renderRgb(nextRgb_);
  // Drawing a figure and erasing it again changes nothing the player can see.
  if (everShown_ && screen.pixelWidth() == shownWidth_ && nextRgb_ == rgb_) {
    return false;
  }
  rgb_.swap(nextRgb_);
  shownWidth_ = screen.pixelWidth();
  everShown_ = true;
  return true;
}

void SdlHost::present() {
  const bool asked = redraw_;
  redraw_ = false;
  if (platform_ == nullptr) {
    return;
  }
  const bool changed = takeScreen();
  if (changed) {
    pictureStale_ = true;
  }
  if (!changed && !asked) {
    return;
  }
  // A window nobody can see is not drawn (some drivers would hold the game at the swap).
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
    if (!devicesOpen_) {
      openDevices();
    }
    return;
  }

  if (renderer_ == nullptr) {
    presentOnSurface(changed && !asked);
  } else {
    presentWithRenderer();
  }
  if (!devicesOpen_) {
    openDevices();
  }
}

void SdlHost::presentOnSurface(bool onlyChangedRows) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after every resize
  if (surface == nullptr) {
    throw RuntimeError(SDL_GetError());
  }
  const int width = shownWidth_;
  const PictureLayout layout = layoutPicture(surface->w, surface->h, width, Screen::kHeight);
  const PixelRect& place = layout.place;
  if (place.w <= 0 || place.h <= 0) {
    return;
  }
  const bool whole = !onlyChangedRows || surface != frameSurface_ || !(place == framePlace_) ||
                     drawnRgb_.size() != rgb_.size();
  std::vector<std::uint8_t> changedRows;
  if (!whole) {
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    changedRows.resize(Screen::kHeight);
    for (std::size_t y = 0; y < changedRows.size(); ++y) {
      changedRows[y] = std::memcmp(&rgb_[y * rowBytes], &drawnRgb_[y * rowBytes], rowBytes) != 0;
    }
  }
  frame_.resize(static_cast<std::size_t>(place.w) * place.h);
  const std::vector<std::pair<int, int>> runs = scaler_.scaleChanged(
      rgb_.data(), width, Screen::kHeight, layout.scaleX, layout.scaleY, frame_.data(), place.w,
      place.h, place.w, whole ? nullptr : &changedRows);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    throw RuntimeError(SDL_GetError());
  }
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  std::vector<SDL_Rect> rects;
  for (const auto& [first, end] : runs) {
    auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(place.y + first) * surface->pitch +
                   static_cast<std::ptrdiff_t>(place.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(place.w, end - first, SDL_PIXELFORMAT_RGB888,
                      &frame_[static_cast<std::size_t>(first) * place.w],
                      place.w * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
                      target, surface->pitch);
    rects.push_back({place.x, place.y + first, place.w, end - first});
  }
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  frameSurface_ = surface;
  framePlace_ = place;
  drawnRgb_ = rgb_;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
}

void SdlHost::presentWithRenderer() {
  const int width = shownWidth_;
  const int height = Screen::kHeight;
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &drawableWidth, &drawableHeight);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const int largest = std::min(info.max_texture_width > 0 ? info.max_texture_width : 8192,
                               info.max_texture_height > 0 ? info.max_texture_height : 8192);
  const PictureLayout layout = layoutPicture(drawableWidth, drawableHeight, width, height, largest);

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (layout.place.w > 0 && layout.place.h > 0) {
    const SDL_Rect place{layout.place.x, layout.place.y, layout.place.w, layout.place.h};
    SDL_Texture* picture =
        processorScaling_ ? scaledOnProcessor(layout) : scaledOnGraphicsCard(layout, width);
    if (picture != nullptr) {
      SDL_RenderCopy(renderer_, picture, nullptr, &place);
    }
  }
  SDL_RenderPresent(renderer_);
}

SDL_Texture* SdlHost::scaledOnGraphicsCard(const PictureLayout& layout, int width) {
  const int height = Screen::kHeight;
  if (screenTexture_ == nullptr || screenTextureWidth_ != width) {
    if (screenTexture_ != nullptr) {
      SDL_DestroyTexture(screenTexture_);
    }
    screenTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
    if (screenTexture_ == nullptr) {
      throw RuntimeError(SDL_GetError());
    }
    SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
    screenTextureWidth_ = width;
    pictureStale_ = true;
  }
  if (pictureStale_) {
    SDL_UpdateTexture(screenTexture_, nullptr, rgb_.data(), width * 3);
  }
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) {
    pictureStale_ = false;
    return screenTexture_;  // nearest all the way: still whole, if not as even
  }
  const int sharpWidth = width * layout.scaleX;
  const int sharpHeight = height * layout.scaleY;
  if (sharpTexture_ == nullptr || sharpWidth != sharpWidth_ || sharpHeight != sharpHeight_) {
    if (sharpTexture_ != nullptr) {
      SDL_DestroyTexture(sharpTexture_);
    }
    sharpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      sharpWidth, sharpHeight);
    if (sharpTexture_ == nullptr) {
      pictureStale_ = false;
      return screenTexture_;
    }
    SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
    sharpWidth_ = sharpWidth;
    sharpHeight_ = sharpHeight;
    pictureStale_ = true;
  }
  if (pictureStale_) {
    SDL_SetRenderTarget(renderer_, sharpTexture_);
    SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    pictureStale_ = false;
  }
  return sharpTexture_;
}

SDL_Texture* SdlHost::scaledOnProcessor(const PictureLayout& layout) {
  const int w = layout.place.w;
  const int h = layout.place.h;
  if (sharpTexture_ == nullptr || w != sharpWidth_ || h != sharpHeight_) {
    if (sharpTexture_ != nullptr) {
      SDL_DestroyTexture(sharpTexture_);
    }
    sharpTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (sharpTexture_ == nullptr) {
      throw RuntimeError(SDL_GetError());
    }
    sharpWidth_ = w;
    sharpHeight_ = h;
    pictureStale_ = true;
  }
  if (pictureStale_) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sharpTexture_, nullptr, &pixels, &pitch) == 0) {
      scaler_.scale(rgb_.data(), shownWidth_, Screen::kHeight, layout.scaleX, layout.scaleY,
                    static_cast<std::uint32_t*>(pixels), w, h,
                    pitch / static_cast<int>(sizeof(std::uint32_t)));
      SDL_UnlockTexture(sharpTexture_);
    }
    pictureStale_ = false;
  }
  return sharpTexture_;
}

}  // namespace vorlix
