#pragma once

// The picture on the page's canvas: the screen blown up sharply to 4:3 like the window's, as
// RGBA pixels ready for the canvas. Only the rectangles that changed since the last picture
// are scaled and handed over again.

#include <cstdint>
#include <vector>

#include "hosts/realtime/scaling.h"
#include "hosts/realtime/screen_picture.h"
#include "platform/platform.h"

namespace vorlix {

class PagePicture {
 public:
  // The canvas for a page area of `width` x `height` device pixels: the 4:3 rectangle that
  // fits it.
  static PixelRect canvasFor(int width, int height);

  // The canvas is now `width` x `height` pixels and empty; the next picture is drawn whole.
  void resize(int width, int height);

  // Takes the screen's picture. True when the canvas needs drawing: `rects()` then names the
  // parts of `pixels()` that changed.
  bool update(const Screen& screen);
  // Draws the picture last taken once more, whole (the canvas lost what it held).
  bool redraw();

  int width() const { return width_; }
  int height() const { return height_; }
  // width() x height() pixels, four bytes each in the order red, green, blue, alpha.
  const std::uint32_t* pixels() const { return frame_.data(); }
  // The rectangles to draw.
  const std::vector<PixelRect>& rects() const { return rects_; }

  // The picture last taken: shownWidth() x 200 pixels of 24-bit RGB, row after row.
  const std::vector<std::uint8_t>& shownRgb() const { return screen_.rgb(); }
  int shownWidth() const { return screen_.width(); }
  // Pictures handed to the canvas so far.
  std::uint64_t frames() const { return frames_; }

 private:
  // Scales what `changes` names (null: all) into the frame.
  void scale(const std::vector<RowSpan>* changes);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> frame_;
  std::vector<PixelRect> rects_;
  SharpScaler scaler_;
  ScreenPicture screen_;
  bool stale_ = true;  // the canvas does not hold the picture
  std::uint64_t frames_ = 0;
};

}  // namespace vorlix
