#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <iostream>

namespace vorlix {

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
  // The sound card and the gamepads are opened once the first picture is up (see present()):
  // the player sees the game sooner, and nothing sounds before it anyway.
}

void SdlHost::openDevices() {
  devicesOpen_ = true;
  input_.openGamepads();
  audio_.open();
}

SdlHost::~SdlHost() = default;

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

// ---------------------------------------------------------------- the title

void SdlHost::scoresSaved(std::string_view failure) {
  if (!failure.empty()) {
    std::cerr << scoresNotSavedLine(failure) << std::endl;
  }
  title_.scoresNotSaved = failure;
  SDL_SetWindowTitle(video_.window(), windowTitle(title_).c_str());
}

// ---------------------------------------------------------------- input

void SdlHost::takeEvents(Keyboard* keyboard) {
  input_.pump(keyboard, screen());
}

void SdlHost::pollInput(Keyboard& keyboard) {
  takeEvents(&keyboard);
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
