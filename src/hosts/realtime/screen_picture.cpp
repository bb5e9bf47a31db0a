#include "hosts/realtime/screen_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace vorlix {

namespace {

// The bytes from the first that differs between `a` and `b` to the one after the last that
// does; none when all `count` are the same. Compared eight at a time.
std::optional<std::pair<std::size_t, std::size_t>> differingBytes(const std::uint8_t* a,
                                                                  const std::uint8_t* b,
                                                                  std::size_t count) {
  if (std::memcmp(a, b, count) == 0) {
    return std::nullopt;
  }
  auto word = [](const std::uint8_t* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  std::size_t first = 0;
  while (first + 8 <= count && word(a + first) == word(b + first)) {
    first += 8;
  }
  while (a[first] == b[first]) {
    ++first;
  }
  std::size_t end = count;
  while (end >= first + 8 && word(a + end - 8) == word(b + end - 8)) {
    end -= 8;
  }
  while (a[end - 1] == b[end - 1]) {
    --end;
  }
  return std::pair{first, end};
}

}  // namespace

bool ScreenPicture::update(const Screen& screen, const std::optional<CursorMark>& cursor) {
  constexpr int kHeight = Screen::kHeight;
  const int width = screen.pixelWidth();
  whole_ = false;
  changes_.assign(kHeight, RowSpan{});
  if (!outdated(screen, cursor) && width == width_) {
    return false;
  }
  if (!taken_ || width != width_ || screen.mode() != mode_) {
    screen.renderRgb(rgb_);
    pixels_ = screen.pixels();
    mode_ = screen.mode();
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
  for (const std::optional<CursorMark>* mark : {&std::as_const(cursor_), &cursor}) {
    if (*mark) {
      for (int y = std::max(0, (*mark)->y); y < std::min(kHeight, (*mark)->y + (*mark)->height);
           ++y) {
        redo[static_cast<std::size_t>(y)] = true;
      }
    }
  }
  // On the graphics screens (which have no cursor) the pixel values tell what changed, a byte
  // a pixel: only the pixels from the first that differs to the last are converted.
  if (screen.mode() != Screen::kTextMode && !cursor_ && !cursor) {
    version_ = screen.version();
    const auto w = static_cast<std::size_t>(width);
    bool any = false;
    for (int y = 0; y < kHeight; ++y) {
      if (!redo[static_cast<std::size_t>(y)]) {
        continue;
      }
      const std::uint8_t* now = &screen.pixels()[static_cast<std::size_t>(y) * w];
      std::uint8_t* was = &pixels_[static_cast<std::size_t>(y) * w];
      const std::optional<std::pair<std::size_t, std::size_t>> differ = differingBytes(now, was, w);
      if (!differ) {
        continue;
      }
      std::memcpy(was + differ->first, now + differ->first, differ->second - differ->first);
      const RowSpan span{static_cast<int>(differ->first), static_cast<int>(differ->second)};
      screen.renderRgbRows(rgb_, y, y + 1, span.left, span.right);
      changes_[static_cast<std::size_t>(y)] = span;
      any = true;
    }
    return any;
  }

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
    std::uint8_t* was = &rgb_[static_cast<std::size_t>(y) * rowBytes];
    const std::uint8_t* now = &next_[static_cast<std::size_t>(y) * rowBytes];
    const std::optional<std::pair<std::size_t, std::size_t>> differ =
        differingBytes(now, was, rowBytes);
    if (!differ) {
      continue;
    }
    const RowSpan span{static_cast<int>(differ->first / 3),
                       static_cast<int>((differ->second + 2) / 3)};
    const auto from = static_cast<std::size_t>(span.left) * 3;
    std::memcpy(was + from, now + from, static_cast<std::size_t>(span.right) * 3 - from);
    changes_[static_cast<std::size_t>(y)] = span;
    any = true;
  }
  return any;
}

}  // namespace vorlix
