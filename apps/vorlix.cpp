// vorlix: the game in a window, with sound, keyboard and gamepad. Every run is written down as a
// replay as it goes; `vorlix --replay FILE` watches one. With a shared table named in the
// settings, every run is sent to it after each of its games; `vorlix --submit FILE` sends one.

#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/realtime/replay.h"
#include "hosts/script/text.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/share/shared_table.h"
#include "hosts/window/icon.h"
#include "hosts/window/launch.h"
#include "platform/platform.h"

namespace {

using namespace vorlix;

// The runs the shared table has not taken yet, beside the table.
constexpr std::string_view kUnsentFileName = "shared-table-unsent";

// The shared table the settings name; none when they name none, or something that is not a
// table's address (said in one line).
std::optional<std::string> sharedTable(const Launch& launch) {
  if (!launch.server) {
    return std::nullopt;
  }
  if (const std::optional<std::string> bad = checkServerUrl(*launch.server)) {
    std::cerr << "vorlix: the settings' server " << shownText(*launch.server) << ": " << *bad
              << " (ignored)\n";
    return std::nullopt;
  }
  return launch.server;
}

// vorlix --submit FILE: the replay sent, each of its games' places on the table told.
int submit(const Launch& launch) {
  const std::optional<std::string> server = sharedTable(launch);
  if (!server) {
    std::cerr << "vorlix: --submit: no shared table; name one in the settings (server = URL)\n";
    return 1;
  }
  std::string text;
  if (const std::optional<std::string> problem = readReplayFile(*launch.submit, text)) {
    std::cerr << "vorlix: --submit: " << *problem << '\n';
    return 1;
  }
  const TableAnswer answer = submitReplay(*server, text);
  switch (answer.outcome) {
    case TableAnswer::Outcome::Taken:
      for (const TableGame& g : answer.games) {
        std::cout << g.line() << '\n';
      }
      return 0;
    case TableAnswer::Outcome::Refused:
      std::cerr << "vorlix: --submit: the shared table refused it: " << answer.reason << '\n';
      return 1;
    case TableAnswer::Outcome::Later:
      break;
  }
  std::cerr << "vorlix: --submit: the shared table was not reached: " << answer.reason << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const LaunchOrExit prepared = prepareLaunch(args, processEnvironment(), std::cout, std::cerr);
  if (!prepared.launch) {
    return prepared.exitStatus;
  }
  const Launch& launch = *prepared.launch;
  if (launch.submit) {
    return submit(launch);
  }
  std::unique_ptr<SdlHost> host;
  try {
    host = std::make_unique<SdlHost>(launch.window);
  } catch (const WindowError& e) {
    std::cerr << "vorlix: cannot open a window: " << e.what() << '\n';
    return 1;
  }
  int status = 0;
  // Goes before the host: its answers are told in the window.
  std::unique_ptr<SharedTableSender> sender;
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
      if (const std::optional<std::string> server = sharedTable(launch)) {
        SdlHost* window = host.get();
        sender = std::make_unique<SharedTableSender>(
            *server, fileInFolder(launch.dataFolder.string(), kUnsentFileName),
            [window](const std::string& notice) { window->tellLater(notice); });
        host->onGameWritten([&sender](const std::string& path) { sender->send(path); });
      }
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
  sender.reset();
  return status;
}
