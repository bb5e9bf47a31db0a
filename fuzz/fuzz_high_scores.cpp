// Any bytes as VORLIX.HS, read at a sign-in. No crash, no hang; the player gets a row unless
// the read stopped at a fault; and the table as read, once saved, is ten records and an
// end-of-file mark that read back into the same table in its sorted order.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

const std::string& scratch() {
  static const vorlix::ScratchDirectory dir("vorlix-fuzz-hs");
  if (dir.path().empty()) {
    std::abort();
  }
  return dir.path();
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Initials the record format can hold: no quote, no line end, no end-of-file mark, no NUL.
bool writable(const std::string& initials) {
  return initials.find_first_of(std::string("\"\r\n\x1a\0", 5)) == std::string::npos;
}

// A score the file keeps exactly: a whole number of at most seven digits.
bool exact(float score) {
  return score > -1e7F && score < 1e7F && score == static_cast<float>(static_cast<long>(score));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = scratch() + "/VORLIX.HS";
  writeFile(path, data, size);

  vorlix::HeadlessHost host;
  vorlix::Platform platform(host, scratch());
  vorlix::Game g(platform);
  g.constants.hiScoreFileName = "VORLIX.HS";
  g.frontEnd.playerInitials = "QQQ";
  vorlix::loadHighScores(g);

  bool placed = false;
  bool keepable = true;
  for (const vorlix::HighScoreEntry& row : g.frontEnd.highScores.rows) {
    placed = placed || row.initials == "QQQ";
    keepable = keepable && writable(row.initials) && exact(row.score);
  }
  if (!placed && !g.frontEnd.playerUnplaced) {
    std::abort();
  }

  vorlix::saveHighScores(g);
  const std::string saved = readFile(path);
  std::size_t records = 0;
  for (std::size_t i = 0; i + 1 < saved.size(); ++i) {
    records += saved[i] == '\r' && saved[i + 1] == '\n';
  }
  const std::size_t mark = saved.find('\x1a');
  if (keepable &&
      (records != 10 || mark == std::string::npos || saved.rfind("\r\n", mark) != mark - 2)) {
    std::abort();
  }

  vorlix::Game again(platform);
  again.constants.hiScoreFileName = "VORLIX.HS";
  again.frontEnd.playerInitials = "QQQ";
  vorlix::loadHighScores(again);
  if (keepable && placed) {
    vorlix::sortHighScores(g);
    for (std::size_t i = 0; i < g.frontEnd.highScores.rows.size(); ++i) {
      const vorlix::HighScoreEntry& a = g.frontEnd.highScores.rows[i];
      const vorlix::HighScoreEntry& b = again.frontEnd.highScores.rows[i];
      // A stored 0 comes back as -1, as from any file.
      const float expected = a.score == 0 ? -1.0F : a.score;
      if (a.initials != b.initials || expected != b.score || a.level != b.level) {
        std::abort();
      }
    }
  }
  return 0;
}
