#pragma once

// The game's icon: one of its images on the graphics screen, blown up with hard pixel edges and
// centred on a transparent square.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace vorlix {

// `size` x `size` RGBA pixels, row after row; black (colour 0) is transparent. The image is
// read as one of the graphics screen's four-colour images.
std::vector<std::uint8_t> iconRgba(const SpriteImage& image, int size);

// The same icon drawn to any size: an SVG picture of one square a pixel on a transparent
// square, with hard edges.
std::string iconSvg(const SpriteImage& image);

}  // namespace vorlix
