/*
 * Keeps a canvas-sized frame of the screen's picture and brings it up to date piece by piece.
 * update takes the screen and scales only the changed rows, unless the canvas is stale or the
 * whole picture changed, when redraw scales everything. Both leave the areas to copy in rects_.
 */
#include "hosts/web/page_picture.h"

#include <algorithm>

namespace vorlix {

namespace {

// 0x00RRGGBB as the scaler makes it, to the canvas's bytes red, green, blue, opaque alpha.
void toCanvasOrder(std::uint32_t* row, int count) {
  // On a little-endian machine 0x00112233 becomes 0xFF332211, stored as bytes 11 22 33 FF.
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
  const bool changed = screen_.update(screen, std::nullopt);
  if (stale_ || screen_.whole()) {
    return redraw();
  }
  if (!changed) {
    return false;
  }
  scale(&screen_.changes());
  return !rects_.empty();
}

bool PagePicture::redraw() {
  if (!screen_.taken() || width_ == 0 || height_ == 0) {
    // stale_ stays set here, so the next update tries a whole drawing again.
    return false;
  }
  scale(nullptr);
  stale_ = false;
  return !rects_.empty();
}

void PagePicture::scale(const std::vector<RowSpan>* changes) {
  const PictureLayout layout = layoutPicture(width_, height_, screen_.width(), Screen::kHeight);
  rects_ =
      scaler_.scaleChanged(screen_.rgb().data(), screen_.width(), Screen::kHeight, layout.scaleX,
                           layout.scaleY, frame_.data(), width_, height_, width_, changes);
  // Only freshly scaled pixels are converted; the rest of the frame is already in canvas order,
  // and a second pass would swap red and blue back.
  for (const PixelRect& rect : rects_) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      toCanvasOrder(&frame_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(rect.x)],
                    rect.w);
    }
  }
  if (!rects_.empty()) {
    ++frames_;
  }
}

}  // namespace vorlix
