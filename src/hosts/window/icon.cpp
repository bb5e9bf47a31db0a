#include "hosts/window/icon.h"

#include <algorithm>
#include <cstddef>

namespace vorlix {

std::vector<std::uint8_t> iconRgba(const SpriteImage& image, int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  if (image.elements.size() < 2 || size <= 0) {
    return rgba;
  }
  const int width = image.elements[0] / 2;
  const int height = image.elements[1];
  if (width <= 0 || height <= 0) {
    return rgba;
  }
  const int scale = std::max(1, size / std::max(width, height));
  const int left = (size - width * scale) / 2;
  const int top = (size - height * scale) / 2;
  for (int y = std::max(0, top); y < std::min(size, top + height * scale); ++y) {
    for (int x = std::max(0, left); x < std::min(size, left + width * scale); ++x) {
      const int colour = imagePixel(image, (x - left) / scale, (y - top) / scale, 2);
      if (colour == 0) {
        continue;
      }
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      const Rgb& rgb = kGraphicsPalette[static_cast<std::size_t>(colour)];
      out[0] = rgb.r;
      out[1] = rgb.g;
      out[2] = rgb.b;
      out[3] = 255;
    }
  }
  return rgba;
}

}  // namespace vorlix
