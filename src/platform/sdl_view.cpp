#include "platform/sdl_view.h"

#include <algorithm>

namespace vorlix {

namespace {

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

PictureLayout layoutPicture(int drawableWidth, int drawableHeight, int screenWidth,
                            int screenHeight, int largestTexture) {
  PictureLayout layout;
  if (drawableWidth <= 0 || drawableHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
    return layout;
  }
  // The widest 4:3 rectangle that fits.
  int w = drawableWidth;
  int h = (w * 3 + 2) / 4;
  if (h > drawableHeight) {
    h = drawableHeight;
    w = std::min(drawableWidth, (h * 4 + 1) / 3);
  }
  layout.place = {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
  // Blown up to at least the final size, so the smoothing only ever shrinks a little and the
  // pixel edges stay sharp.
  layout.scaleX = std::clamp(ceilDiv(w, screenWidth), 1, std::max(1, largestTexture / screenWidth));
  layout.scaleY =
      std::clamp(ceilDiv(h, screenHeight), 1, std::max(1, largestTexture / screenHeight));
  return layout;
}

int defaultWindowScale(int usableWidth, int usableHeight) {
  return std::max({2, std::min(usableWidth / 320, usableHeight / 240)});
}

}  // namespace vorlix
