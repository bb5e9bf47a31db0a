#include "hosts/window/icon.h"

#include <algorithm>
#include <cstddef>

namespace vorlix {

namespace {

constexpr std::uint8_t kColours[4][3] = {
    {0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0xFF}};

// Byte `k` of the image's pixel data: two to an element, the first in the low half.
std::uint8_t dataByte(const SpriteImage& image, std::size_t k) {
  const std::size_t element = 2 + k / 2;
  if (element >= image.elements.size()) {
    return 0;
  }
  const auto bits = static_cast<std::uint16_t>(image.elements[element]);
  return static_cast<std::uint8_t>(k % 2 == 0 ? bits & 0xFF : bits >> 8);
}

}  // namespace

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
  const int rowBytes = (image.elements[0] + 7) / 8;
  const int scale = std::max(1, size / std::max(width, height));
  const int left = (size - width * scale) / 2;
  const int top = (size - height * scale) / 2;
  for (int y = std::max(0, top); y < std::min(size, top + height * scale); ++y) {
    for (int x = std::max(0, left); x < std::min(size, left + width * scale); ++x) {
      const int px = (x - left) / scale;
      const int py = (y - top) / scale;
      const std::uint8_t byte = dataByte(
          image, static_cast<std::size_t>(py) * rowBytes + static_cast<std::size_t>(px * 2 / 8));
      const int colour = (byte >> (6 - px * 2 % 8)) & 3;
      if (colour == 0) {
        continue;
      }
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out[0] = kColours[colour][0];
      out[1] = kColours[colour][1];
      out[2] = kColours[colour][2];
      out[3] = 255;
    }
  }
  return rgba;
}

}  // namespace vorlix
