#include <string>

#include "flow/game.h"

namespace vorlix {

i16 secondsNow(Game& g) {
  const std::string text = g.platform.timeOfDayText();
  return wrap16(std::stoi(text.substr(text.size() - 2)));
}

i16 elapsedSeconds(i16 now, i16 mark) {
  return wrap16(now >= mark ? now - mark : now + 60 - mark);
}

void countDownSeconds(Game& g, i16& left, i16& mark) {
  const i16 now = secondsNow(g);
  left = wrap16(left - elapsedSeconds(now, mark));
  mark = now;
}

void pauseFor(Game& g) {
  i16 mark = secondsNow(g);
  int total = 0;
  for (;;) {
    const i16 now = secondsNow(g);
    total += elapsedSeconds(now, mark);
    mark = now;
    if (g.flow.pauseSeconds <= total) {
      return;
    }
    g.platform.idle(WaitReason::Clock);
  }
}

void emptyCount(int last) {
  // Counts from 0 to `last` and does nothing else; the compiler must not drop it.
  volatile int i = 0;
  while (i <= last) {
    i = i + 1;
  }
}

// Only effect: a longer tick on AT-class machines.
void atDelay(Game& g) {
  emptyCount(g.flow.atDelayCount);
}

}  // namespace vorlix
