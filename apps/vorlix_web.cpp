// vorlix.html: the game in a web page, with sound, keyboard and gamepad; the high-score table and
// the replays of the runs are kept in the browser.

#include <cstdio>
#include <string>

#include "flow/game.h"
#include "hosts/browser/browser_host.h"
#include "platform/platform.h"
#include "state/state_json.h"

int main() {
  using namespace vorlix;
  BrowserHost host;
  int status = 0;
  try {
    Platform platform(host, BrowserHost::kFilesFolder);
    Game g(platform);
    // The page's test hook reads the game's state as vorlix-headless writes it.
    host.setStateProbe([&g] { return stateJson(g); });
    host.setGame(&g);
    runProgram(g);
  } catch (const ProgramEnd&) {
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
