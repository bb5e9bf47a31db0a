#include "hosts/web/page_wall.h"

#include <algorithm>

namespace vorlix {

void PageWall::idleUntil(std::int64_t untilMicros) {
  browser_.takeEvents();
  browser_.show();
  // Paused, the wall clock stands still: the page only looks for the end of the pause.
  std::int64_t micros = kLookMicros;
  if (pause_.paused()) {
    micros = kLongestSleepMicros;
  } else if (untilMicros >= 0) {
    micros = std::clamp<std::int64_t>(untilMicros - wallMicros(), 0, kLongestSleepMicros);
  }
  browser_.sleep(micros);
  browser_.takeEvents();
  browser_.show();
}

}  // namespace vorlix
