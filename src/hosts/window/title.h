#pragma once

#include <string>
#include <vector>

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
  // While a replay is watched: "REPLAY", then at its end what to do.
  std::string replay;
};

inline constexpr const char* kReplayNotice = "REPLAY";
inline constexpr const char* kReplayEndNotice = "end of replay - any key closes";
inline constexpr const char* kPausedNotice = "PAUSED - any key plays on";

// "VORLIX", or for example "VORLIX - paused", "VORLIX - volume 70%",
// "VORLIX - scores not saved: Disk full", "VORLIX - REPLAY - paused", each part after the one
// before.
std::string windowTitle(const TitleStatus& status);

// What the window shows over the picture for the same status, one line a notice: the replay,
// "PAUSED - any key plays on", the notice, and "scores not saved: REASON" while
// `saveFailureShown` (for a while after the failed save: the title keeps it until a save works).
std::vector<std::string> pictureNotices(const TitleStatus& status, bool saveFailureShown);

}  // namespace vorlix
