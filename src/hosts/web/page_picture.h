#pragma once

// The picture on the page's canvas: the screen blown up sharply to 4:3 like the window's, as
// RGBA pixels ready for the canvas. Only the rows that changed since the last picture are
// scaled and handed over again.

#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/window/scaling.h"
#include "platform/platform.h"

namespace vorlix {

class PagePicture {
 public:
  // The canvas for a page area of `width` x `height` device pixels: the 4:3 rectangle that
  // fits it.
  static PixelRect canvasFor(int width, int height);

  // The canvas is now `width` x `height` pixels and empty; the next picture is drawn whole.
  void resize(int width, int height);

  // Takes the screen's picture. True when the canvas needs drawing: `runs()` then names the
  // rows of `pixels()` that changed.
  bool update(const Screen& screen);
  // Draws the picture last taken once more, whole (the canvas lost what it held).
  bool redraw();

  int width() const { return width_; }
  int height() const { return height_; }
  // width() x height() pixels, four bytes each in the order red, green, blue, alpha.
  const std::uint32_t* pixels() const { return frame_.data(); }
  // The runs of rows to draw, each as its first row and the row after its last.
  const std::vector<std::pair<int, int>>& runs() const { return runs_; }

  // The picture last taken: shownWidth() x 200 pixels of 24-bit RGB, row after row.
  const std::vector<std::uint8_t>& shownRgb() const { return rgb_; }
  int shownWidth() const { return shownWidth_; }
  // Pictures handed to the canvas so far.
  std::uint64_t frames() const { return frames_; }

 private:
  // Scales the rows marked in `changedRows` (null: all) into the frame.
  void scale(const std::vector<std::uint8_t>* changedRows);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> frame_;
  std::vector<std::pair<int, int>> runs_;
  SharpScaler scaler_;
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> nextRgb_;
  std::vector<std::uint8_t> changedRows_;
  int shownWidth_ = 0;
  std::uint64_t shownVersion_ = 0;
  bool everShown_ = false;
  bool stale_ = true;  // the canvas does not hold the picture
  std::uint64_t frames_ = 0;
};

}  // namespace vorlix
