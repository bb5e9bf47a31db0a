/*
 * Places the game's picture in a window and scales its pixels to fit. layoutPicture chooses the
 * rectangle and whole blow-up factors; scaleChanged, given such factors, blends as if the picture
 * had been blown up by them and then smoothed to the output size, without building that large
 * picture. makeTaps reduces each output column or row to two source indexes and a weight, and
 * scaleChanged applies the columns first, then the rows. The tap tables and widened rows are
 * refilled on each call.
 */
#include "hosts/window/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlix {

namespace {

// Rounds up for a of zero or more and b above zero: 961 by 320 gives 1280 / 320 = 4.
int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

PictureLayout layoutPicture(int drawableWidth, int drawableHeight, int screenWidth,
                            int screenHeight, int largestTexture, bool wholePixels) {
  PictureLayout layout;
  if (drawableWidth <= 0 || drawableHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
    return layout;
  }
  // The widest 4:3 rectangle that fits.
  int w = drawableWidth;
  // The added 2 and 1 round to the nearest pixel. A 1366x768 drawable first gives a height of
  // 1025, which is too tall, so the height becomes 768 and the width 3073 / 3 = 1024.
  int h = (w * 3 + 2) / 4;
  if (h > drawableHeight) {
    h = drawableHeight;
    w = std::min(drawableWidth, (h * 4 + 1) / 3);
  }
  if (wholePixels) {
    // The inner max keeps the upper bound at 1 or more even when the texture limit is below the
    // screen size; std::clamp needs its bounds in order.
    layout.scaleX = std::clamp(w / screenWidth, 1, std::max(1, largestTexture / screenWidth));
    layout.scaleY = std::clamp(h / screenHeight, 1, std::max(1, largestTexture / screenHeight));
    w = std::min(drawableWidth, screenWidth * layout.scaleX);
    h = std::min(drawableHeight, screenHeight * layout.scaleY);
    layout.place = {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
    return layout;
  }
  layout.place = {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
  // Blown up to at least the final size, so the smoothing only ever shrinks a little and the
  // pixel edges stay sharp.
  layout.scaleX = std::clamp(ceilDiv(w, screenWidth), 1, std::max(1, largestTexture / screenWidth));
  layout.scaleY =
      std::clamp(ceilDiv(h, screenHeight), 1, std::max(1, largestTexture / screenHeight));
  return layout;
}

WindowSize defaultWindowSize(int usableWidth, int usableHeight, int screenHeight,
                             const FrameExtents& frame) {
  const int width = usableWidth - frame.left - frame.right;
  const int height = std::min(usableHeight, screenHeight) - frame.top - frame.bottom;
  // The tighter direction decides. With 1920x1050 left inside the frame, 6 fits across and 4 down,
  // so the window is 1280x960. The scale never drops below 1, even where 320x240 does not fit.
  const int scale = std::max(1, std::min(width / 320, height / 240));
  return {320 * scale, 240 * scale};
}

// Two source pixels blown up by 2 onto three outputs: the middle one lies at u = 1.5, between
// blown-up pixels 1 and 2, so it mixes sources 0 and 1 with weight 128. The outer two fall inside
// one source pixel each and get weight 0.
void SharpScaler::makeTaps(std::vector<Tap>& taps, int source, int scale, int out) {
  taps.resize(static_cast<std::size_t>(out));
  const int blown = source * scale;
  for (int i = 0; i < out; ++i) {
    // The middle of output pixel i on the blown-up picture, and the two blown-up pixels
    // around it.
    const double u = (i + 0.5) * blown / out - 0.5;
    const double left = std::floor(u);
    // When the output is larger than the blown-up picture, u can fall outside it; clamping repeats
    // the edge pixel.
    const int a = std::clamp(static_cast<int>(left), 0, blown - 1);
    const int b = std::clamp(static_cast<int>(left) + 1, 0, blown - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = a / scale;
    tap.second = b / scale;
    tap.weight = tap.first == tap.second ? 0 : static_cast<int>(std::lround((u - left) * 256.0));
    // A weight of 0 or 256 needs one source only. Naming it twice with weight 0 lets scaleChanged
    // copy, and keeps an unused neighbour from marking the row as changed.
    if (tap.weight == 0) {
      tap.second = tap.first;
    } else if (tap.weight >= 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
}

namespace {

// Mixes two 0x00RRGGBB pixels, `weight` of 256 parts of the second.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight);
  // Red and blue share one multiplication: the weights add up to 256, so each product stays within
  // 16 bits and blue cannot spill into red.
  const std::uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

std::uint32_t pixelAt(const std::uint8_t* rgb, int width, int x, int y) {
  const std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

}  // namespace

std::vector<std::pair<int, int>> SharpScaler::scaleChanged(
    const std::uint8_t* rgb, int width, int height, int scaleX, int scaleY, std::uint32_t* out,
    int outWidth, int outHeight, int outPitchPixels, const std::vector<std::uint8_t>* changedRows) {
  std::vector<std::pair<int, int>> runs;
  if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) {
    return runs;
  }
  makeTaps(columns_, width, std::max(1, scaleX), outWidth);
  makeTaps(rows_, height, std::max(1, scaleY), outHeight);
  const auto w = static_cast<std::size_t>(outWidth);
  wideRows_.resize(static_cast<std::size_t>(height) * w);
  // Only the flags are cleared; a widened row is made at its first use in this call and then
  // shared by the output rows that need it.
  wideRowMade_.assign(static_cast<std::size_t>(height), 0);
  auto wideRow = [&](int y) {
    std::uint32_t* row = &wideRows_[static_cast<std::size_t>(y) * w];
    if (wideRowMade_[static_cast<std::size_t>(y)] == 0) {
      for (std::size_t x = 0; x < w; ++x) {
        const Tap& tap = columns_[x];
        const std::uint32_t a = pixelAt(rgb, width, tap.first, y);
        row[x] = tap.weight == 0 ? a : mix(a, pixelAt(rgb, width, tap.second, y), tap.weight);
      }
      wideRowMade_[static_cast<std::size_t>(y)] = 1;
    }
    return row;
  };
  auto changed = [&](int row) {
    // No list means that every row counts as changed; rows past the end of a short list count as
    // unchanged.
    return changedRows == nullptr || (row < static_cast<int>(changedRows->size()) &&
                                      (*changedRows)[static_cast<std::size_t>(row)] != 0);
  };
  for (int y = 0; y < outHeight; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    // A skipped row is left untouched in out, so out must still hold the previous result at the
    // same size and layout.
    if (!changed(tap.first) && !changed(tap.second)) {
      continue;
    }
    // Runs are half-open: output rows 4, 5 and 6 become {4, 7}.
    if (!runs.empty() && runs.back().second == y) {
      runs.back().second = y + 1;
    } else {
      runs.emplace_back(y, y + 1);
    }
    std::uint32_t* target = out + static_cast<std::size_t>(y) * outPitchPixels;
    const std::uint32_t* a = wideRow(tap.first);
    if (tap.weight == 0) {
      std::memcpy(target, a, w * sizeof(std::uint32_t));
      continue;
    }
    // Making this row leaves a valid, because wideRows_ got its full size before the loop.
    const std::uint32_t* b = wideRow(tap.second);
    for (std::size_t x = 0; x < w; ++x) {
      target[x] = a[x] == b[x] ? a[x] : mix(a[x], b[x], tap.weight);
    }
  }
  return runs;
}

}  // namespace vorlix
