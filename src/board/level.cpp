// The level table, the per-level values and the board's place on the screen.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "flow/game.h"

namespace vorlix {

namespace {

// Man's step, seeker's step and box-size granularity of the six level bands, band 1 first.
constexpr std::string_view kLevelTableText = " 4,2,4,4,3,12,4,4,4,5,5,5,7,7,7,9,9,9";

// The area the board is laid out in: fieldRight - fieldLeft + 1 across and
// fieldBottom - fieldTop + 1 down.
constexpr int kFieldSpanAcross = 312;
constexpr int kFieldSpanDown = 183;

// INT of a single-precision quotient of two integers.
int floorQuotient(int numerator, int denominator) {
  return static_cast<int>(
      std::floor(static_cast<float>(numerator) / static_cast<float>(denominator)));
}

}  // namespace

void loadLevelTable(Game& g) {
  const std::vector<i16> items = readNumberList(kLevelTableText);
  std::size_t next = 0;
  for (LevelBand& band : g.board.levelTable.bands) {
    band.playerStep = items.at(next++);
    band.seekerStep = items.at(next++);
    band.granularity = items.at(next++);
  }
}

void setLevelParameters(Game& g) {
  PlayfieldState& b = g.board;
  const int level = g.flow.level;
  b.pointsPerLife = 5000;
  b.gapTime = wrap16(10 - level);
  b.bonusLitTime = wrap16(std::max(11 - level, 8));
  b.levelBand = wrap16(std::clamp(floorQuotient(level, 3) + 1, 1, 6));
  const LevelBand& band = b.levelTable.bands[static_cast<std::size_t>(b.levelBand - 1)];
  b.playerStep = band.playerStep;
  b.seekerStep = band.seekerStep;

  // Worked out in full integers so that a very high level still asks for 8 by 7 boxes.
  const int targetAcross = std::min(level + 2, 8);
  const int targetDown = std::min(level + 2, 7);
  const int granularity = band.granularity;
  const int rawBoxWidth = floorQuotient(kFieldSpanAcross, targetAcross);
  const int rawBoxHeight = floorQuotient(kFieldSpanDown, targetDown);
  b.geometry.boxWidth = wrap16(rawBoxWidth - rawBoxWidth % granularity);
  b.geometry.boxHeight = wrap16(rawBoxHeight - rawBoxHeight % granularity);
}

void computeBoardGeometry(Game& g) {
  BoardGeometry& geo = g.board.geometry;
  geo.boxesAcross = wrap16(floorQuotient(kFieldSpanAcross, geo.boxWidth));
  geo.boxesDown = wrap16(floorQuotient(kFieldSpanDown, geo.boxHeight));
  // Centred on the 320 x 200 screen; half a pixel of an odd margin is dropped.
  geo.boardLeft = wrap16(static_cast<int>(
      std::floor(static_cast<float>(320 - geo.boxWidth * geo.boxesAcross) * 0.5F)));
  geo.boardTop = wrap16(
      static_cast<int>(std::floor(static_cast<float>(200 - geo.boxHeight * geo.boxesDown) * 0.5F)));
  geo.boardBottom = wrap16(geo.boxHeight * geo.boxesDown + geo.boardTop);
  geo.boardRight = wrap16(geo.boxWidth * geo.boxesAcross + geo.boardLeft);
}

}  // namespace vorlix
