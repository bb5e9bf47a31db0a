#pragma once

#include <string>

// The window's title: the game's name, then whatever the player should know that the game's
// own picture does not show.

namespace vorlix {

struct TitleStatus {
  bool paused = false;
  // A short notice of the window's own, for a moment ("volume 70%"); empty when none.
  std::string notice;
  // Why the last save of the high-score table failed; empty once a save has worked (or before
  // any save).
  std::string scoresNotSaved;
};

// "VORLIX", or for example "VORLIX - paused", "VORLIX - volume 70%",
// "VORLIX - scores not saved: Disk full", each part after the one before.
std::string windowTitle(const TitleStatus& status);

}  // namespace vorlix
