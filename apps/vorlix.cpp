// vorlix: the game in a window, with sound, keyboard and gamepad.

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/window/icon.h"
#include "hosts/window/launch.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  using namespace vorlix;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const LaunchOrExit prepared = prepareLaunch(args, processEnvironment(), std::cout, std::cerr);
  if (!prepared.launch) {
    return prepared.exitStatus;
  }
  const Launch& launch = *prepared.launch;
  std::unique_ptr<SdlHost> host;
  try {
    host = std::make_unique<SdlHost>(launch.window);
  } catch (const WindowError& e) {
    std::cerr << "vorlix: cannot open a window: " << e.what() << '\n';
    return 1;
  }
  try {
    Platform platform(*host, launch.dataFolder.string());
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
