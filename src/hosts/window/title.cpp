/*
 * Builds a one-line title and a list of lines for the picture from the same status, taking the
 * parts in the same order and keeping no state between calls.
 */
#include "hosts/window/title.h"

namespace vorlix {

std::string windowTitle(const TitleStatus& status) {
  std::string title = "VORLIX";
  // Each part brings its own separator, so a skipped one leaves no stray dash.
  if (!status.replay.empty()) {
    title += " - " + status.replay;
  }
  if (status.paused) {
    title += " - paused";
  }
  if (!status.notice.empty()) {
    title += " - " + status.notice;
  }
  if (!status.scoresNotSaved.empty()) {
    title += " - scores not saved: " + status.scoresNotSaved;
  }
  return title;
}

}  // namespace vorlix

namespace vorlix {

std::vector<std::string> pictureNotices(const TitleStatus& status, bool saveFailureShown) {
  std::vector<std::string> notices;
  if (!status.replay.empty()) {
    notices.push_back(status.replay);
  }
  if (status.paused) {
    notices.emplace_back(kPausedNotice);
  }
  if (!status.notice.empty()) {
    notices.push_back(status.notice);
  }
  if (saveFailureShown && !status.scoresNotSaved.empty()) {
    notices.push_back("scores not saved: " + status.scoresNotSaved);
  }
  // Empty when nothing applies, whereas the title still holds the name.
  return notices;
}

}  // namespace vorlix
