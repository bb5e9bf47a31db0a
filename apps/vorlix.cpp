// vorlix: the game in a window, with sound, keyboard and gamepad. Every run is written down as a
// replay as it goes; `vorlix --replay FILE` watches one.

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/window/icon.h"
#include "hosts/window/launch.h"
#include "hosts/window/replay.h"
#include "platform/platform.h"

namespace {

// The live run's replay, in the replays folder of the player's data folder.
std::unique_ptr<vorlix::ReplayRecorder> recorder(const vorlix::Launch& launch,
                                                 vorlix::SdlHost& host, int modelByte) {
  vorlix::ReplayStart start;
  start.folder = vorlix::replaysFolder(launch.dataFolder).string();
  start.startLocal = host.startLocal();
  start.startSecondOfDay = host.startSecondOfDay();
  start.tickMicros = vorlix::kTickMicros;
  start.modelByte = modelByte;
  start.scores = vorlix::startingScores(launch.dataFolder.string());
  return std::make_unique<vorlix::ReplayRecorder>(
      start, [](const std::string& line) { std::cerr << line << '\n'; });
}

}  // namespace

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
      host->record(recorder(launch, *host, platform.readModelByte()));
    }
    Game g(platform);
    host->setGame(g);
    loadSpriteImages(g);
    host->setIcon(iconRgba(g.presentation.manImage, 64), 64);
    runProgram(g);
  } catch (const ProgramEnd&) {
  } catch (const ReplayEnded&) {
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    status = 1;
  }
  host->finish();
  return status;
}
