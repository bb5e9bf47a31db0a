#include "flow/game.h"

namespace vorlix {

void loadLevelTable(Game&) {}        // not yet built
void setLevelParameters(Game&) {}    // not yet built
void computeBoardGeometry(Game&) {}  // not yet built
void setUpBoard(Game&) {}            // not yet built
void placeAtCorners(Game&) {}        // not yet built
void fillBoxLedger(Game&) {}         // not yet built
void drawGrid(Game&) {}              // not yet built
i16 positionClass(const BoardGeometry&, i16, i16) { return 0; }       // not yet built
i16 boxColumnOf(const BoardGeometry&, i16) { return 0; }              // not yet built
i16 boxRowOf(const BoardGeometry&, i16) { return 0; }                 // not yet built
i16 boxColumnRightOf(const BoardGeometry&, i16, i16) { return 0; }    // not yet built
i16 boxRowBelowOf(const BoardGeometry&, i16, i16) { return 0; }       // not yet built
void bookEdge(Game&, i16, i16) {}    // not yet built

}  // namespace vorlix
