#pragma once

// The window's notices to the player ("volume 70%", "PAUSED - any key plays on", "REPLAY"),
// drawn by the window over the game's picture in its own pixels, in the game's 8x8 font blown up
// to suit the picture's size, so that they can be read at every window size and in fullscreen,
// where no title bar shows. The game's screen, its pictures and its replays never hold them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/realtime/scaling.h"

namespace vorlix {

struct NoticeBox {
  PixelRect place;                    // in the window's pixels
  std::vector<std::uint32_t> pixels;  // place.w x place.h, 0x00RRGGBB, row after row
  int scale = 1;                      // window pixels to a pixel of the font
};

// The box of `notices` (one line each, wrapped at blanks where too long) over a picture at
// `picture` in a window of `windowWidth` x `windowHeight`: centred across the picture, just
// above its message row, inside the window. None when there is no notice or no room.
std::optional<NoticeBox> noticeBox(const std::vector<std::string>& notices,
                                   const PixelRect& picture, int windowWidth, int windowHeight);

// Copies the box into the pixels `target` (0x00RRGGBB, `pitch` pixels a row) of a window of
// `width` x `height`, cut to the window.
void drawNoticeBox(const NoticeBox& box, std::uint32_t* target, int pitch, int width, int height);

}  // namespace vorlix
