#include "flow/game.h"

namespace vorlix {

void loadSpriteImages(Game&) {}  // not yet built
void drawMan(Game&) {}           // not yet built
void drawSeeker(Game&) {}        // not yet built
void showStatusLine(Game&) {}    // not yet built

}  // namespace vorlix
