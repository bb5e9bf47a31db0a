/*
 * Draws one sprite image as a square icon, either as RGBA bytes at a fixed size or as SVG text.
 * Both walk the image pixel by pixel through imagePixel, look the colour up in kGraphicsPalette
 * and leave colour 0 undrawn, so the two pictures match.
 */
#include "hosts/window/icon.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace vorlix {

std::vector<std::uint8_t> iconRgba(const SpriteImage& image, int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  if (image.elements.size() < 2 || size <= 0) {
    return rgba;
  }
  // The first element holds twice the width in pixels, so 32 there means 16 pixels across.
  const int width = image.elements[0] / 2;
  const int height = image.elements[1];
  if (width <= 0 || height <= 0) {
    return rgba;
  }
  // A whole factor keeps the pixels square: 20 x 16 at size 64 gives scale 3, a 60 x 48 picture at
  // left 2, top 8. An image larger than the icon stays at scale 1 with negative offsets, and the
  // loop bounds crop it evenly.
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

std::string iconSvg(const SpriteImage& image) {
  const int width = image.elements.size() >= 2 ? image.elements[0] / 2 : 0;
  const int height = image.elements.size() >= 2 ? image.elements[1] : 0;
  // At least 1, so that an empty image still gets a viewBox with an area.
  const int side = std::max({width, height, 1});
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " +
      std::to_string(side) + " " + std::to_string(side) + "\" shape-rendering=\"crispEdges\">\n";
  const int left = (side - width) / 2;
  const int top = (side - height) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int colour = imagePixel(image, x, y, 2);
      if (colour == 0) {
        continue;
      }
      const Rgb& rgb = kGraphicsPalette[static_cast<std::size_t>(colour)];
      char rect[96];
      std::snprintf(rect, sizeof rect,
                    "  <rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%02X%02X%02X\"/>\n",
                    left + x, top + y, rgb.r, rgb.g, rgb.b);
      svg += rect;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace vorlix
