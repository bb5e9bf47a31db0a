// vorlix: the game in a window, with sound, keyboard and gamepad. Every run is written down as a
// replay as it goes; `vorlix --replay FILE` watches one.

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/realtime/replay.h"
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
  int status = 0;
  try {
    if (launch.replay) {
      host->watch(launch.replay->script, launch.replay->options);
    }
    Platform platform(*host, (launch.replay ? launch.replay->folder : launch.dataFolder).string());
    if (launch.replay && launch.replay->options.modelByte) {
      platform.setModelByte(*launch.replay->options.modelByte);
    }
    if (!launch.replay) {
      host->record(recordRun(launch.dataFolder.string(), host->startLocal(),
                             host->startSecondOfDay(), platform.readModelByte()));
    }
    // A replay made with the runner's start level is watched at that level, as the runner
    // plays it.
    RunAids aids;
    if (launch.replay) {
      aids.startLevel = static_cast<i16>(launch.replay->options.startLevel);
    }
    Game g(platform, aids);
    host->setGame(g);
    loadSpriteImages(g);
    host->setIcon(iconRgba(g.presentation.manImage, 64), 64);
    runProgram(g);
  } catch (const ProgramEnd&) {
  } catch (const ReplayEnded&) {
    host->showEndOfReplay();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    status = 1;
  }
  host->finish();
  return status;
}
