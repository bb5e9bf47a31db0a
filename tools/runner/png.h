#pragma once

// Pictures as PNG files: the screen as the player sees it, and the game's icons.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace vorlix {

// Encodes `width` x `height` pixels of `channels` bytes each (3: RGB, 4: RGBA), row after
// row; false when libpng gives up.
bool encodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
               std::vector<std::uint8_t>& out);

// Writes the picture to `path`. Throws std::runtime_error when it cannot.
void writePngFile(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height, int channels);

// Writes `bytes` as the file at `path`, a snapshot of the runner's or a picture: only into a
// plain file (made when missing), never waiting on a named pipe in its place. Throws
// std::runtime_error, naming the path and why, when it cannot.
void writeSnapshotFile(const std::string& path, std::string_view bytes);

// The screen as the player sees it, one PNG pixel per screen pixel. Throws std::runtime_error
// when the file cannot be written.
void writePng(const std::string& path, const Screen& screen);

}  // namespace vorlix
