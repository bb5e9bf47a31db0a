#pragma once

#include <string>

// The window's title: the game's name, then whatever the player should know that the game's
// own picture does not show.

namespace vorlix {

struct TitleStatus {
  // Why the last save of the high-score table failed; empty once a save has worked (or before
  // any save).
  std::string scoresNotSaved;
};

// "VORLIX", or for example "VORLIX - scores not saved: Disk full".
std::string windowTitle(const TitleStatus& status);

}  // namespace vorlix
