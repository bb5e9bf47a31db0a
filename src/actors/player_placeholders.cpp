#include "flow/game.h"

namespace vorlix {

void movePlayer(Game&) {}  // not yet built

}  // namespace vorlix
