// vorlix.html: the game in a web page, with sound, keyboard and gamepad; the high-score table and
// the replays of the runs are kept in the browser.

#include <cstdio>
#include <string>

#include "flow/game.h"
#include "hosts/browser/browser_host.h"
#include "platform/platform.h"

namespace {

// Text as a JSON string's contents.
std::string jsonText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// What the page's test hook reads of the game: where the man and the seeker are, the score,
// the men and the level, and the table.
std::string gameState(const vorlix::Game& g) {
  const vorlix::BoardGeometry& b = g.board.geometry;
  char text[320];
  std::snprintf(text, sizeof text,
                "{\"playerX\":%d,\"playerY\":%d,\"seekerX\":%d,\"seekerY\":%d,\"score\":%.1f,"
                "\"livesLeft\":%d,\"level\":%d,\"boxesLeft\":%d,\"ticks\":%lld,"
                "\"board\":{\"left\":%d,\"top\":%d,\"boxWidth\":%d,\"boxHeight\":%d}",
                g.actors.playerX, g.actors.playerY, g.actors.seekerX, g.actors.seekerY,
                static_cast<double>(g.flow.score), g.flow.livesLeft, g.flow.level,
                g.board.boxesLeft, static_cast<long long>(g.flow.ticks), b.boardLeft, b.boardTop,
                b.boxWidth, b.boxHeight);
  std::string json = text;
  json += ",\"initials\":\"" + jsonText(g.frontEnd.playerInitials) + "\",\"highScores\":[";
  for (const vorlix::HighScoreEntry& row : g.frontEnd.highScores.rows) {
    std::snprintf(text, sizeof text, ",%.1f,%d]", static_cast<double>(row.score), row.level);
    json += (json.back() == '[' ? "[\"" : ",[\"") + jsonText(row.initials) + "\"" + text;
  }
  return json + "]}";
}

}  // namespace

int main() {
  using namespace vorlix;
  BrowserHost host;
  int status = 0;
  try {
    Platform platform(host, BrowserHost::kFilesFolder);
    Game g(platform);
    host.setStateProbe([&g] { return gameState(g); });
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
