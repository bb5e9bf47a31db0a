/*
 * Keeps an RGB copy of the screen with the cursor drawn in, and reports the span of changed pixels
 * in each row. The first update, or one with a new width, renders everything; later ones render
 * only suspect rows into next_ and compare them with rgb_. The members version_ and cursor_
 * describe what rgb_ shows, so both paths must set them after rendering.
 */
#include "hosts/window/screen_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace vorlix {

bool ScreenPicture::update(const Screen& screen, const std::optional<CursorMark>& cursor) {
  constexpr int kHeight = Screen::kHeight;
  const int width = screen.pixelWidth();
  whole_ = false;
  changes_.assign(kHeight, RowSpan{});
  if (!outdated(screen, cursor) && width == width_) {
    return false;
  }
  if (!taken_ || width != width_) {
    screen.renderRgb(rgb_);
    if (cursor) {
      drawCursor(*cursor, rgb_, width);
    }
    taken_ = true;
    version_ = screen.version();
    cursor_ = cursor;
    width_ = width;
    whole_ = true;
    changes_.assign(kHeight, RowSpan{0, width});
    return true;
  }

  // The rows to take again: those drawn on since, and those under the cursor as it was and as
  // it is (the cursor is drawn over whatever the row holds).
  std::array<bool, kHeight> redo{};
  for (int y = 0; y < kHeight; ++y) {
    redo[static_cast<std::size_t>(y)] = screen.rowVersion(y) > version_;
  }
  // The old place must be redone to wipe the cursor away, the new one to draw it; both are clipped
  // to the screen's rows.
  for (const std::optional<CursorMark>* mark : {&std::as_const(cursor_), &cursor}) {
    if (*mark) {
      for (int y = std::max(0, (*mark)->y); y < std::min(kHeight, (*mark)->y + (*mark)->height);
           ++y) {
        redo[static_cast<std::size_t>(y)] = true;
      }
    }
  }
  // Rows not redone hold stale bytes in next_, so the comparison below must skip them.
  next_.resize(rgb_.size());
  for (int y = 0; y < kHeight;) {
    if (!redo[static_cast<std::size_t>(y)]) {
      ++y;
      continue;
    }
    const int first = y;
    while (y < kHeight && redo[static_cast<std::size_t>(y)]) {
      ++y;
    }
    screen.renderRgbRows(next_, first, y);
  }
  if (cursor) {
    drawCursor(*cursor, next_, width);
  }
  version_ = screen.version();
  cursor_ = cursor;

  // Each row taken again, compared with the picture: only the pixels that differ change.
  const auto rowBytes = static_cast<std::size_t>(width) * 3;
  bool any = false;
  for (int y = 0; y < kHeight; ++y) {
    if (!redo[static_cast<std::size_t>(y)]) {
      continue;
    }
    const auto was =
        rgb_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes);
    const auto now =
        next_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes);
    const auto rowEnd = static_cast<std::ptrdiff_t>(rowBytes);
    const auto left = std::mismatch(now, now + rowEnd, was).first - now;
    // Drawn on again with the same result: the row keeps its empty span.
    if (left == rowEnd) {
      continue;
    }
    // Searching backwards stops at left at the latest, since that byte is known to differ; right
    // is one past the last differing byte.
    const auto right = rowEnd - (std::mismatch(std::make_reverse_iterator(now + rowEnd),
                                               std::make_reverse_iterator(now + left),
                                               std::make_reverse_iterator(was + rowEnd))
                                     .first -
                                 std::make_reverse_iterator(now + rowEnd));
    // Bytes become whole pixels, left rounded down and right rounded up: differing bytes 7 to 9
    // give left 7 and right 10, so pixels 2 and 3.
    const RowSpan span{static_cast<int>(left / 3), static_cast<int>((right + 2) / 3)};
    std::copy(now + span.left * 3, now + span.right * 3, was + span.left * 3);
    changes_[static_cast<std::size_t>(y)] = span;
    any = true;
  }
  return any;
}

}  // namespace vorlix
