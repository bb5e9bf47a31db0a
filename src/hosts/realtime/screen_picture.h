#pragma once

// The screen as a window or a page shows it: its picture in 24-bit RGB with the text cursor
// over it, kept up to date by converting only what changed in the rows the screen says it drew
// on since, and what the player would see differ after each update, row by row.

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/realtime/cursor.h"
#include "hosts/realtime/scaling.h"
#include "platform/screen.h"

namespace vorlix {

class ScreenPicture {
 public:
  // True when the screen was drawn on or the cursor changed since the picture was taken.
  bool outdated(const Screen& screen, const std::optional<CursorMark>& cursor) const {
    return !taken_ || screen.version() != version_ || cursor != cursor_;
  }

  // Takes the screen's picture with `cursor` over it. False when the player would see no
  // difference (drawing a figure and erasing it again changes nothing to look at).
  bool update(const Screen& screen, const std::optional<CursorMark>& cursor);

  bool taken() const { return taken_; }
  // width() x 200 pixels, three bytes each, row after row.
  const std::vector<std::uint8_t>& rgb() const { return rgb_; }
  int width() const { return width_; }
  // What the last update changed: the whole picture (the first one, a new width or a new
  // screen mode) ...
  bool whole() const { return whole_; }
  // ... or, one span a row, the pixels that differ from the picture before.
  const std::vector<RowSpan>& changes() const { return changes_; }

 private:
  bool taken_ = false;
  std::uint64_t version_ = 0;
  std::optional<CursorMark> cursor_;
  int width_ = 0;
  int mode_ = 0;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> pixels_;  // the graphics screens' pixel values shown
  std::vector<std::uint8_t> next_;    // the rows taken again, before they are compared
  bool whole_ = false;
  std::vector<RowSpan> changes_;
};

}  // namespace vorlix
