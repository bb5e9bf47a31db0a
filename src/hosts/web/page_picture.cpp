#include "hosts/web/page_picture.h"

#include <algorithm>
#include <cstring>

namespace vorlix {

namespace {

// 0x00RRGGBB as the scaler makes it, to the canvas's bytes red, green, blue, opaque alpha.
void toCanvasOrder(std::uint32_t* row, int count) {
  for (int x = 0; x < count; ++x) {
    const std::uint32_t p = row[x];
    row[x] = 0xFF000000u | (p & 0x00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

}  // namespace

PixelRect PagePicture::canvasFor(int width, int height) {
  const PixelRect place = layoutPicture(width, height, 320, Screen::kHeight).place;
  return {place.x, place.y, std::max(place.w, 1), std::max(place.h, 1)};
}

void PagePicture::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  frame_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0xFF000000u);
  stale_ = true;
}

bool PagePicture::update(const Screen& screen) {
  if (everShown_ && !stale_ && screen.version() == shownVersion_) {
    return false;
  }
  shownVersion_ = screen.version();
  screen.renderRgb(nextRgb_);
  const int width = screen.pixelWidth();
  if (stale_ || !everShown_ || width != shownWidth_) {
    rgb_.swap(nextRgb_);
    shownWidth_ = width;
    everShown_ = true;
    return redraw();
  }
  // Only the rows that differ from the picture on the canvas.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  changedRows_.assign(Screen::kHeight, 0);
  bool any = false;
  for (std::size_t y = 0; y < Screen::kHeight; ++y) {
    if (std::memcmp(&rgb_[y * rowBytes], &nextRgb_[y * rowBytes], rowBytes) != 0) {
      changedRows_[y] = 1;
      any = true;
    }
  }
  if (!any) {
    return false;
  }
  rgb_.swap(nextRgb_);
  scale(&changedRows_);
  return !runs_.empty();
}

bool PagePicture::redraw() {
  if (!everShown_ || width_ == 0 || height_ == 0) {
    return false;
  }
  scale(nullptr);
  stale_ = false;
  return !runs_.empty();
}

void PagePicture::scale(const std::vector<std::uint8_t>* changedRows) {
  const PictureLayout layout = layoutPicture(width_, height_, shownWidth_, Screen::kHeight);
  runs_ = scaler_.scaleChanged(rgb_.data(), shownWidth_, Screen::kHeight, layout.scaleX,
                               layout.scaleY, frame_.data(), width_, height_, width_, changedRows);
  for (const auto& [first, end] : runs_) {
    for (int y = first; y < end; ++y) {
      toCanvasOrder(&frame_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)],
                    width_);
    }
  }
  if (!runs_.empty()) {
    ++frames_;
  }
}

}  // namespace vorlix
