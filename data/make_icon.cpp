// Draws the game's icon: the man as he walks the lines, blown up with hard pixel edges on a
// transparent square. Run at build time: make_icon SIZE OUT.png (SIZE a multiple of 8).

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "flow/game.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace {

// The graphics screen's colours: black (left transparent), cyan, red, white.
constexpr unsigned char kColours[4][3] = {
    {0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0xFF}};

bool writePng(const std::string& path, int size, const std::vector<unsigned char>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  // libpng reports its errors by jumping back to the setjmp below, so a failure in a later png
  // call lands in that branch, which frees both structs, closes the file and returns false.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, &rgba[static_cast<std::size_t>(y) * size * 4]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a write that fails only now also counts as a
  // failure.
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_icon SIZE OUT.png\n";
    return 2;
  }
  const int size = std::atoi(argv[1]);
  // Text that is no number reads as 0 from atoi and is refused here too.
  if (size < 8 || size % 8 != 0) {
    std::cerr << "make_icon: SIZE must be a multiple of 8\n";
    return 2;
  }
  vorlix::HeadlessHost host;
  vorlix::Platform platform(host);
  vorlix::Game g(platform);
  vorlix::loadSpriteImages(g);
  const vorlix::SpriteImage& man = g.presentation.manImage;
  platform.setScreenMode(1, 1);
  platform.clearScreen();
  // XOR onto colour 0 leaves the image's own colours, so the screen has to be cleared first.
  platform.putImageXor(0, 0, man);
  const int width = man.elements.at(0) / 2;
  const int height = man.elements.at(1);
  // Whole-number scaling keeps the pixel edges hard, and the remainder becomes margins. An image
  // 14 wide and 16 high in a 64 square gets scale 4, left 4 and top 0.
  const int scale = size / std::max(width, height);
  const int left = (size - width * scale) / 2;
  const int top = (size - height * scale) / 2;

  std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = (x - left) / scale;
      const int sy = (y - top) / scale;
      // Division truncates toward zero, so at scale 4 an x three short of left gives column 0, not
      // a negative one. Testing x and y themselves keeps the margins clear.
      if (x < left || y < top || sx >= width || sy >= height) {
        continue;
      }
      const int colour = platform.readPixel(sx, sy);
      // Skipped pixels keep the zeros the buffer began with, alpha included, and so stay
      // transparent.
      if (colour <= 0) {
        continue;
      }
      unsigned char* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out[0] = kColours[colour][0];
      out[1] = kColours[colour][1];
      out[2] = kColours[colour][2];
      out[3] = 255;
    }
  }
  if (!writePng(argv[2], size, rgba)) {
    std::cerr << "make_icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
