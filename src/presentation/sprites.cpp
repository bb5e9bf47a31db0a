// The images the game carries, how they are loaded, and the drawing of the man and the seeker.

#include <string_view>

#include "flow/game.h"

namespace vorlix {

namespace {

// Each table is an image store written out as decimal 16-bit numbers: the width in bits and
// the height, then the packed pixel bytes, two to a number, the first in the low half; "ZZZ"
// closes the table.

// The man: an 8 x 8 cyan body with red arms, legs and head.
constexpr std::string_view kManImageTable =
    "16,8,0,-32766,-27626,20485,23205,20485,-27626,-32766,ZZZ";

// The seeker: red and white pincers with cyan tips.
constexpr std::string_view kSeekerImageTable = "16,8,0,5200,-24536,-32757,-32757,-24536,5200,0,ZZZ";

// The figure 50 in white, shown dark on the white fill of a completed box.
constexpr std::string_view kBoxPointsImageTable =
    "32,8,-3841,-4033,240,15600,-16129,-784,-4096,-781,-4096,15615,-3856,15612,-16321,-4033,"
    "0,0,ZZZ";

// ON, cut out of a red block, shown while a gap is open.
constexpr std::string_view kGapSignImageTable =
    "40,9,-21846,-21846,-21846,-24574,10920,8360,10400,-24534,8360,10760,-22368,-32736,"
    "-24534,8360,10912,8360,-22368,-21974,-24574,10920,-21846,-21846,170,ZZZ";

// The title banner: red wings and a cyan panel with the name in red capitals.
constexpr std::string_view kBannerImageTable =
    "304,9,-21846,-21846,-21846,-21846,-21846,-21846,21845,21845,21845,21845,21845,21845,"
    "23125,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,"
    "-21846,-27306,-21851,-21866,-27242,-21931,-27306,23205,-21846,-21846,-21846,-21846,"
    "-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-27306,-27226,-27226,-27226,"
    "26965,-27306,23205,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,"
    "-21846,-21846,-21846,-27306,-27226,-27226,-27226,26965,-22955,23189,-21846,-21846,"
    "-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-27306,-27226,"
    "-21850,-27242,26965,27221,23125,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,"
    "-21846,-21846,-21846,-21846,-22955,-27242,-25946,-27306,26965,-22955,23189,-21846,"
    "-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,27221,"
    "-27306,-26970,-27242,26965,-27306,23205,-21846,-21846,-21846,-21846,-21846,-21846,"
    "-21846,-21846,-21846,-21846,-21846,-21846,22869,-21931,-27242,-21850,-21851,-27306,"
    "23205,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,-21846,"
    "-21846,21845,21845,21845,21845,21845,21845,23125,-21846,-21846,-21846,-21846,-21846,"
    "-21846,ZZZ";

}  // namespace

void loadSpriteImages(Game& g) {
  PresentationState& s = g.presentation;
  s.manImage.elements = readNumberList(kManImageTable);
  s.seekerImage.elements = readNumberList(kSeekerImageTable);
  s.boxPointsImage.elements = readNumberList(kBoxPointsImageTable);
  s.gapSignImage.elements = readNumberList(kGapSignImageTable);
  s.bannerImage.elements = readNumberList(kBannerImageTable);
}

void drawMan(Game& g) {
  g.platform.putImageXor(g.actors.playerX - 4, g.actors.playerY - 4, g.presentation.manImage);
}

void drawSeeker(Game& g) {
  g.platform.putImageXor(g.actors.seekerX - 4, g.actors.seekerY - 4, g.presentation.seekerImage);
}

}  // namespace vorlix
