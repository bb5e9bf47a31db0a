/*
 * Works out whether and where the text cursor shows, and paints it into an RGB picture. The blink
 * depends on the time passed in, so no state is kept between calls.
 */
#include "hosts/realtime/cursor.h"

#include <algorithm>
#include <cstddef>

namespace vorlix {

std::optional<CursorMark> textCursor(const Screen& screen, bool lineWaiting,
                                     std::int64_t nowMicros) {
  if (!lineWaiting || screen.mode() != Screen::kTextMode ||
      (nowMicros / kCursorBlinkMicros) % 2 != 0) {
    return std::nullopt;
  }
  CursorMark cursor;
  // Columns and rows count from 1: column 3, row 2 gives x 16 and y 14, so the bar covers pixel
  // rows 14 and 15.
  cursor.x = (screen.cursorColumn() - 1) * 8;
  cursor.y = (screen.cursorRow() - 1) * 8 + 6;
  cursor.colour = screen.foreground() & 15;
  return cursor;
}

std::int64_t nextCursorBlink(std::int64_t nowMicros) {
  // Strictly later, even on a boundary: 1,000,000 gives 2,000,000.
  return (nowMicros / kCursorBlinkMicros + 1) * kCursorBlinkMicros;
}

void drawCursor(const CursorMark& cursor, std::vector<std::uint8_t>& rgb, int width) {
  if (width <= 0) {
    return;
  }
  const int height = static_cast<int>(rgb.size() / 3 / static_cast<std::size_t>(width));
  const Rgb& colour = kTextPalette[static_cast<std::size_t>(cursor.colour & 15)];
  // Clipped to the picture, so a bar partly outside it writes nothing out of bounds.
  for (int y = std::max(0, cursor.y); y < std::min(height, cursor.y + cursor.height); ++y) {
    for (int x = std::max(0, cursor.x); x < std::min(width, cursor.x + cursor.width); ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
    }
  }
}

}  // namespace vorlix
