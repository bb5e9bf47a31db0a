#include "hosts/web/page_wall.h"

#include <algorithm>

namespace vorlix {

void PageWall::idleUntil(std::int64_t untilMicros) {
  browser_.takeEvents();
  browser_.show();
  // Paused, the wall clock stands still: the page only waits for the end of the pause.
  std::int64_t micros = -1;
  if (!pause_.paused() && untilMicros >= 0) {
    micros = std::clamp<std::int64_t>(untilMicros - wallMicros(), 0, kLongestSleepMicros);
  }
  if (browser_.readsPads() && (micros < 0 || micros > kLookMicros)) {
    micros = kLookMicros;
  }
  browser_.sleep(micros);
  browser_.takeEvents();
  browser_.show();
}

}  // namespace vorlix
