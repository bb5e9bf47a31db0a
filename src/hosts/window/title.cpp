#include "hosts/window/title.h"

namespace vorlix {

std::string windowTitle(const TitleStatus& status) {
  std::string title = "VORLIX";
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
