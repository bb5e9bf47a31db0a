#pragma once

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
// `largestTexture` on either side.
PictureLayout layoutPicture(int drawableWidth, int drawableHeight, int screenWidth,
                            int screenHeight, int largestTexture = 8192);

// How many times 320 x 240 the window opens at: the largest whole multiple that fits the usable
// area of the display, and never less than 2 (640 x 480).
int defaultWindowScale(int usableWidth, int usableHeight);

}  // namespace vorlix
