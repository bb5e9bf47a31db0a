#include "flow/game.h"

namespace vorlix {

void animateBanner(Game&) {}  // not yet built

}  // namespace vorlix
