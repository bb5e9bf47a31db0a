#pragma once

// Replays for the server's tests: a real run recorded in the window (three games by BEN, the
// last ending after the player's last key) and variations of it.

#include <string>
#include <string_view>

#include "support/file_bytes.h"

namespace vorlix {

inline std::string realReplay() {
  return fileBytes(std::string(VORLIX_SOURCE_DIR) + "/bench/replays/three-minutes.replay");
}

// `text` with every occurrence of `from` replaced by `to`.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The replay as the window has written it when game `n` has ended: up to that game's line.
inline std::string upToGame(const std::string& text, int n) {
  const std::size_t line = text.find("# game " + std::to_string(n) + " ended");
  return text.substr(0, text.find('\n', line) + 1);
}

// The same run started at another time of day: another game from the same keys.
inline std::string startedAt(const std::string& text, std::string_view clock) {
  return replaced(text, "--clock 18:02:50", "--clock " + std::string(clock));
}

}  // namespace vorlix
