// Where a pixel lies on the grid: on a line, at a crossing or inside a box, and which boxes
// lie beside it. All sums wrap as 16-bit integers, like the rest of the game's arithmetic.

#include "flow/game.h"

namespace vorlix {

namespace {

// Division that rounds towards minus infinity: -1 / 104 is -1, not 0.
i16 floorDivide(i16 numerator, i16 denominator) {
  int quotient = numerator / denominator;
  if (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) {
    --quotient;
  }
  return wrap16(quotient);
}

}  // namespace

i16 positionClass(const BoardGeometry& b, i16 x, i16 y) {
  const bool onVertical = wrap16(x - b.boardLeft) % b.boxWidth == 0;
  const bool onHorizontal = wrap16(y - b.boardTop) % b.boxHeight == 0;
  return wrap16((onVertical ? kOnVerticalLine : 0) + (onHorizontal ? kOnHorizontalLine : 0));
}

i16 boxColumnOf(const BoardGeometry& b, i16 x) {
  return floorDivide(wrap16(x - b.boardLeft - 1), b.boxWidth);
}

i16 boxRowOf(const BoardGeometry& b, i16 y) {
  return floorDivide(wrap16(y - b.boardTop - 1), b.boxHeight);
}

i16 boxColumnRightOf(const BoardGeometry& b, i16 x, i16 y) {
  return wrap16(boxColumnOf(b, x) + (positionClass(b, x, y) == kOnVerticalLine ? 1 : 0));
}

i16 boxRowBelowOf(const BoardGeometry& b, i16 x, i16 y) {
  return wrap16(boxRowOf(b, y) + (positionClass(b, x, y) == kOnHorizontalLine ? 1 : 0));
}

int verticalLineX(const BoardGeometry& b, int column) {
  return b.boxWidth * column + b.boardLeft;
}

int horizontalLineY(const BoardGeometry& b, int row) {
  return b.boxHeight * row + b.boardTop;
}

bool onBoard(const BoardGeometry& b, int x, int y) {
  return x >= b.boardLeft && x <= b.boardRight && y >= b.boardTop && y <= b.boardBottom;
}

}  // namespace vorlix
