#pragma once

#include <cstdint>
#include <vector>

// Where and how big the picture appears in the window. The screens are 320 or 640 pixels wide
// and 200 high, and the monitor they were made for showed them at 4:3, with pixels taller than
// wide. The window shows the same: a 4:3 picture, centred, black around it.

namespace vorlix {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The picture is first blown up by whole numbers with hard pixel edges, then smoothed down to
// its place, so every screen pixel comes out the same size.
struct PictureLayout {
  PixelRect place;  // in drawable pixels; empty when there is nothing to draw into
  int scaleX = 1;   // the whole-number blow-up of the screen
  int scaleY = 1;
};

// The layout for a screen of `screenWidth` x `screenHeight` pixels in a drawable area of
// `drawableWidth` x `drawableHeight` pixels. The blown-up picture never exceeds
// `largestTexture` on either side. With `wholePixels` (the player's integer-only scaling) the
// picture is not smoothed at all: every screen pixel is the same whole number of pixels each
// way, the most that fit the 4:3 place, which the picture then fills only as nearly as whole
// numbers allow.
PictureLayout layoutPicture(int drawableWidth, int drawableHeight, int screenWidth,
                            int screenHeight, int largestTexture = 8192, bool wholePixels = false);

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What the window manager adds around a window: its title bar and borders, in pixels.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The size the window opens at: the largest whole multiple of 320 x 240 that, with the window
// manager's `frame` around it, fits the usable area of the display (the screen less the
// desktop's panels) and is never taller than the screen; 320 x 240 at the least.
WindowSize defaultWindowSize(int usableWidth, int usableHeight, int screenHeight,
                             const FrameExtents& frame);

// The pixels of one row of a picture that changed: left..right-1; none when right <= left.
struct RowSpan {
  int left = 0;
  int right = 0;
  bool empty() const { return right <= left; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The same scaling done by the processor, for displays without a graphics card: an RGB
// picture of `width` x `height` blown up by `scaleX` x `scaleY` with hard edges, then smoothed
// to `outWidth` x `outHeight` pixels of 0x00RRGGBB. Only the few output rows and columns that
// straddle two screen pixels are mixed; all others are copies. The scaler keeps what it worked
// out for a size while the size stands, and each screen row scaled across.
class SharpScaler {
 public:
  void scale(const std::uint8_t* rgb, int width, int height, int scaleX, int scaleY,
             std::uint32_t* out, int outWidth, int outHeight, int outPitchPixels) {
    scaleChanged(rgb, width, height, scaleX, scaleY, out, outWidth, outHeight, outPitchPixels,
                 nullptr);
  }

  // The same, for the output pixels that show any of the screen pixels named in `changes`
  // (one span a screen row: what differs from the picture of the last call; null: all of
  // them, a picture that has nothing to do with the last). Returns the rectangles of output
  // pixels written, one a run of rows and as wide as the widest change in it.
  std::vector<PixelRect> scaleChanged(const std::uint8_t* rgb, int width, int height, int scaleX,
                                      int scaleY, std::uint32_t* out, int outWidth, int outHeight,
                                      int outPitchPixels, const std::vector<RowSpan>* changes);

 private:
  struct Tap {
    int first = 0;   // source pixel
    int second = 0;  // its neighbour, or itself
    int weight = 0;  // of the neighbour, 0..256
  };
  static void makeTaps(std::vector<Tap>& taps, int source, int scale, int out);
  // Works out the taps for a new size; false when the size stands.
  bool resize(int width, int height, int scaleX, int scaleY, int outWidth, int outHeight);
  // The output columns that show any of the screen columns in `span`.
  RowSpan outputColumns(const RowSpan& span) const;
  // Scales the output columns `columns` of screen row y across into its wide row.
  void scaleAcross(const std::uint8_t* rgb, int y, const RowSpan& columns);

  struct Size {
    int width = 0, height = 0, scaleX = 0, scaleY = 0, outWidth = 0, outHeight = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };
  Size size_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  // For each screen column, the output columns that show it: from reachFirst_ to
  // reachEnd_ - 1 (none where the picture is shrunk past it).
  std::vector<int> reachFirst_;
  std::vector<int> reachEnd_;
  std::vector<std::uint32_t> wideRows_;  // every screen row scaled across, outWidth each
  std::vector<std::uint8_t> wideRowMade_;
};

}  // namespace vorlix
