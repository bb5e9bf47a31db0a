// vorlix: the game in a window, with sound, keyboard and gamepad.

#include <iostream>
#include <memory>

#include "flow/game.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/window/icon.h"
#include "platform/platform.h"

int main() {
  using namespace vorlix;
  std::unique_ptr<SdlHost> host;
  try {
    host = std::make_unique<SdlHost>();
  } catch (const WindowError& e) {
    std::cerr << "vorlix: cannot open a window: " << e.what() << '\n';
    return 1;
  }
  try {
    Platform platform(*host);
    Game g(platform);
    loadSpriteImages(g);
    host->setIcon(iconRgba(g.presentation.manImage, 64), 64);
    runProgram(g);
  } catch (const ProgramEnd&) {
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
