#pragma once

// The blinking text cursor a player of the time saw at a prompt: while a line is typed (the
// sign-in), a bar over the bottom two pixel rows of the cell where the next character goes, in
// the colour the characters are typed in, on for a second and off for a second (a calm blink:
// the PC's hardware cursor blinked eight times as fast, and every change wakes the window to draw
// it, which at a prompt is all the window does). It is the display's, not the screen's: the
// screen's cells and pictures never hold it.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/screen.h"

namespace vorlix {

struct CursorMark {
  int x = 0;  // the top left of the bar, in screen pixels
  int y = 0;
  int width = 8;
  int height = 2;
  int colour = 7;  // of the text screen's 16
  friend bool operator==(const CursorMark&, const CursorMark&) = default;
};

// How long the cursor stays on, and off.
inline constexpr std::int64_t kCursorBlinkMicros = 1'000'000;

// The cursor the player sees at `nowMicros` on `screen`: none unless a line is being typed
// on the text screen, and none in the off half of the blink.
std::optional<CursorMark> textCursor(const Screen& screen, bool lineWaiting,
                                     std::int64_t nowMicros);

// When the cursor next turns on or off after `nowMicros`.
std::int64_t nextCursorBlink(std::int64_t nowMicros);

// Draws the cursor into `rgb`, a picture of the screen `width` pixels wide (three bytes a
// pixel).
void drawCursor(const CursorMark& cursor, std::vector<std::uint8_t>& rgb, int width);

}  // namespace vorlix
