// vorlix.html: the game in a web page, with sound, keyboard, touch and gamepad; the high-score
// table and the replays of the runs are kept in the browser. A page opened with a replay
// (vorlix.html#replay=...) watches it instead.

#include <cstdio>
#include <optional>
#include <string>

#include "flow/game.h"
#include "hosts/browser/browser_host.h"
#include "hosts/realtime/watched_replay.h"
#include "platform/platform.h"
#include "state/state_json.h"

int main() {
  using namespace vorlix;
  BrowserHost host;
  int status = 0;
  try {
    // The page puts the replay to watch here before the program starts.
    std::optional<WatchedRun> watched;
    std::string text;
    if (!readScriptFile(BrowserHost::kWatchedReplay, text)) {
      watched.emplace();
      if (std::optional<std::string> problem =
              prepareWatchedRun(text, BrowserHost::kWatchFolder, *watched)) {
        host.cannotWatch(*problem);
        return 2;
      }
      host.watch(watched->script, watched->options);
    }
    Platform platform(host, watched ? BrowserHost::kWatchFolder : BrowserHost::kFilesFolder);
    RunAids aids;
    if (watched) {
      if (watched->options.modelByte) {
        platform.setModelByte(*watched->options.modelByte);
      }
      aids.startLevel = static_cast<i16>(watched->options.startLevel);
    }
    Game g(platform, aids);
    // The page's test hook reads the game's state as vorlix-headless writes it.
    host.setStateProbe([&g] { return stateJson(g); });
    host.setGame(&g);
    runProgram(g);
  } catch (const ProgramEnd&) {
    status = 0;
  } catch (const ReplayEnded&) {
    status = 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  host.setStateProbe(nullptr);
  host.setGame(nullptr);
  host.ended(status);
  return status;
}
