// Draws the game's icon: the man as he walks the lines, blown up with hard pixel edges on a
// transparent square. Run at build time: make_icon SIZE OUT.png (SIZE a multiple of 8).

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/icon.h"
#include "platform/platform.h"

namespace {

bool writePng(const std::string& path, int size, const std::vector<unsigned char>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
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
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_icon SIZE OUT.png\n";
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 8 || size % 8 != 0) {
    std::cerr << "make_icon: SIZE must be a multiple of 8\n";
    return 2;
  }
  vorlix::HeadlessHost host;
  vorlix::Platform platform(host);
  vorlix::Game g(platform);
  vorlix::loadSpriteImages(g);
  const std::vector<unsigned char> rgba = vorlix::iconRgba(g.presentation.manImage, size);
  if (!writePng(argv[2], size, rgba)) {
    std::cerr << "make_icon: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
