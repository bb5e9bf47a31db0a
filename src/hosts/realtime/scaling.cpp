/*
 * Works out the picture's place and blow-up, the opening window size, and the scaled pixels
 * themselves. SharpScaler goes in two passes: screen rows are scaled across into wideRows_, then
 * one or two wide rows make each output row. Both passes follow taps worked out by resize(). Taps,
 * wide rows and size last from call to call, so a call that names changes relies on the previous
 * picture, and output pixels outside the returned rectangles are left as they were.
 */
#include "hosts/realtime/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlix {

namespace {

// Rounds up, for a not negative and b positive: 1024 over 320 gives 4, where plain division gives
// 3.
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
  // The added 2 and 1 round to the nearest pixel. For 1366 x 768 the full width would need a
  // height of 1025, so the height becomes 768 and the width 1024.
  int h = (w * 3 + 2) / 4;
  if (h > drawableHeight) {
    h = drawableHeight;
    w = std::min(drawableWidth, (h * 4 + 1) / 3);
  }
  if (wholePixels) {
    // Division rounds down so the picture fits: a 1024 x 768 place and a 320 x 200 screen give 3
    // and 3, a picture of 960 x 600. The inner max keeps the upper bound from falling below 1,
    // which std::clamp does not allow.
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
  // The smaller ratio decides: 1920 x 1010 left inside the frame gives min(6, 4), so 1280 x 960.
  // The max also covers a frame larger than the usable area, where the ratios can be zero or
  // negative.
  const int scale = std::max(1, std::min(width / 320, height / 240));
  return {320 * scale, 240 * scale};
}

// Gives each output pixel the one or two source pixels it shows. With source 2, scale 2 and out 3,
// the centres fall at 0.17, 1.5 and 2.83 on the blown-up row: the first and last lie within one
// source pixel and are copies, the middle one mixes both at weight 128.
void SharpScaler::makeTaps(std::vector<Tap>& taps, int source, int scale, int out) {
  taps.resize(static_cast<std::size_t>(out));
  const int blown = source * scale;
  for (int i = 0; i < out; ++i) {
    // The middle of output pixel i on the blown-up picture, and the two blown-up pixels
    // around it.
    const double u = (i + 0.5) * blown / out - 0.5;
    const double left = std::floor(u);
    const int a = std::clamp(static_cast<int>(left), 0, blown - 1);
    const int b = std::clamp(static_cast<int>(left) + 1, 0, blown - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = a / scale;
    tap.second = b / scale;
    tap.weight = tap.first == tap.second ? 0 : static_cast<int>(std::lround((u - left) * 256.0));
    // A neighbour that adds nothing is dropped, so changes in it do not cause this output pixel to
    // be written. Rounding can bring the weight to 256, which becomes a plain copy of the second.
    // Afterwards a weight is 1..255, or 0 with both sources the same.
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
  // Red and blue share one multiplication because eight empty bits lie between them. The weights
  // add up to 256, so the sum stays within 32 bits, and the mask drops the fractions.
  const std::uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

std::uint32_t pixelAt(const std::uint8_t* rgb, int width, int x, int y) {
  const std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

}  // namespace

bool SharpScaler::resize(int width, int height, int scaleX, int scaleY, int outWidth,
                         int outHeight) {
  const Size size{width, height, scaleX, scaleY, outWidth, outHeight};
  if (size == size_) {
    return false;
  }
  size_ = size;
  makeTaps(columns_, width, scaleX, outWidth);
  makeTaps(rows_, height, scaleY, outHeight);
  // The taps run left to right, so the output columns that show one screen column are the
  // ones from the first whose right tap reaches it to the last whose left tap does.
  reachFirst_.assign(static_cast<std::size_t>(width), outWidth);
  reachEnd_.assign(static_cast<std::size_t>(width), 0);
  std::size_t i = 0;
  std::size_t j = 0;
  const auto out = static_cast<std::size_t>(outWidth);
  // Both indexes only move forward, so the cost is one walk over the taps. For taps (0,0), (0,1),
  // (1,1), screen column 0 reaches outputs 0..1 and column 1 reaches 1..2: the mixed output
  // belongs to both.
  for (int x = 0; x < width; ++x) {
    while (i < out && columns_[i].second < x) {
      ++i;
    }
    while (j < out && columns_[j].first <= x) {
      ++j;
    }
    reachFirst_[static_cast<std::size_t>(x)] = static_cast<int>(i);
    reachEnd_[static_cast<std::size_t>(x)] = static_cast<int>(j);
  }
  wideRows_.resize(static_cast<std::size_t>(height) * out);
  // Rows made for the old size have another width and other taps, so all must be made again.
  wideRowMade_.assign(static_cast<std::size_t>(height), 0);
  return true;
}

RowSpan SharpScaler::outputColumns(const RowSpan& span) const {
  const int left = std::max(span.left, 0);
  const int right = std::min(span.right, size_.width);
  if (right <= left) {
    return {};
  }
  return {reachFirst_[static_cast<std::size_t>(left)],
          reachEnd_[static_cast<std::size_t>(right - 1)]};
}

void SharpScaler::scaleAcross(const std::uint8_t* rgb, int y, const RowSpan& columns) {
  // Locals, so that writing the row does not make the compiler read the sizes again.
  const int width = size_.width;
  std::uint32_t* row =
      &wideRows_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.outWidth)];
  const Tap* taps = columns_.data();
  for (int x = columns.left; x < columns.right; ++x) {
    const Tap tap = taps[x];
    const std::uint32_t a = pixelAt(rgb, width, tap.first, y);
    row[x] = tap.weight == 0 ? a : mix(a, pixelAt(rgb, width, tap.second, y), tap.weight);
  }
}

std::vector<PixelRect> SharpScaler::scaleChanged(const std::uint8_t* rgb, int width, int height,
                                                 int scaleX, int scaleY, std::uint32_t* out,
                                                 int outWidth, int outHeight, int outPitchPixels,
                                                 const std::vector<RowSpan>* changes) {
  std::vector<PixelRect> rects;
  if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) {
    return rects;
  }
  // resize() stands first so that it runs whether or not changes are given. After a new size the
  // given changes are ignored and everything is written.
  if (resize(width, height, std::max(1, scaleX), std::max(1, scaleY), outWidth, outHeight) ||
      changes == nullptr) {
    changes = nullptr;
    std::fill(wideRowMade_.begin(), wideRowMade_.end(), std::uint8_t{0});
  }
  const RowSpan all{0, outWidth};
  // The output columns each screen row changed in; the wide rows already made are mended there.
  std::vector<RowSpan> reach(static_cast<std::size_t>(height),
                             changes == nullptr ? all : RowSpan{});
  if (changes != nullptr) {
    for (int y = 0; y < height && y < static_cast<int>(changes->size()); ++y) {
      const RowSpan columns = outputColumns((*changes)[static_cast<std::size_t>(y)]);
      reach[static_cast<std::size_t>(y)] = columns;
      // wideRow() below does not look again at a row marked as made, so its changed columns must
      // be renewed here. A row not yet made is left until an output row needs it.
      if (!columns.empty() && wideRowMade_[static_cast<std::size_t>(y)] != 0) {
        scaleAcross(rgb, y, columns);
      }
    }
  }
  const auto w = static_cast<std::size_t>(outWidth);
  auto wideRow = [&](int y) {
    if (wideRowMade_[static_cast<std::size_t>(y)] == 0) {
      scaleAcross(rgb, y, all);
      wideRowMade_[static_cast<std::size_t>(y)] = 1;
    }
    return &wideRows_[static_cast<std::size_t>(y) * w];
  };
  // The output rows to write, each as wide as what changed in the screen rows it shows, put
  // together into one rectangle a run of rows.
  for (int y = 0; y < outHeight; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const RowSpan& a = reach[static_cast<std::size_t>(tap.first)];
    const RowSpan& b = reach[static_cast<std::size_t>(tap.second)];
    const RowSpan span = a.empty() ? b
                         : b.empty()
                             ? a
                             : RowSpan{std::min(a.left, b.left), std::max(a.right, b.right)};
    if (span.empty()) {
      continue;
    }
    // Rows that touch join into one rectangle covering both spans: columns 5..7 in row 10 and
    // 20..29 in row 11 become x 5, width 25, height 2.
    if (!rects.empty() && rects.back().y + rects.back().h == y) {
      PixelRect& last = rects.back();
      const int right = std::max(last.x + last.w, span.right);
      last.x = std::min(last.x, span.left);
      last.w = right - last.x;
      ++last.h;
    } else {
      rects.push_back({span.left, y, span.right - span.left, 1});
    }
  }
  // Writing waits until the rectangles are final, since a later row may widen one. Columns that
  // did not change are then rewritten from wide rows that are up to date.
  for (const PixelRect& rect : rects) {
    const auto from = static_cast<std::size_t>(rect.x);
    const auto to = from + static_cast<std::size_t>(rect.w);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      const Tap& tap = rows_[static_cast<std::size_t>(y)];
      std::uint32_t* target = out + static_cast<std::size_t>(y) * outPitchPixels;
      const std::uint32_t* first = wideRow(tap.first);
      if (tap.weight == 0) {
        std::memcpy(target + from, first + from, (to - from) * sizeof(std::uint32_t));
        continue;
      }
      const std::uint32_t* second = wideRow(tap.second);
      for (std::size_t x = from; x < to; ++x) {
        // Mixing two equal pixels gives the same pixel back, so the shortcut changes only the work
        // done.
        target[x] = first[x] == second[x] ? first[x] : mix(first[x], second[x], tap.weight);
      }
    }
  }
  return rects;
}

}  // namespace vorlix
