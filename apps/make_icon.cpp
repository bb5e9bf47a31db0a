// Draws the game's icon: the man as he walks the lines, blown up with hard pixel edges on a
// transparent square. Run at build time: make_icon SIZE OUT.png (SIZE a multiple of 8), or
// make_icon scalable OUT.svg.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/icon.h"
#include "platform/platform.h"
#include "runner/png.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_icon SIZE OUT.png | make_icon scalable OUT.svg\n";
    return 2;
  }
  const bool scalable = std::string_view(argv[1]) == "scalable";
  const int size = scalable ? 0 : std::atoi(argv[1]);
  if (!scalable && (size < 8 || size % 8 != 0)) {
    std::cerr << "make_icon: SIZE must be a multiple of 8\n";
    return 2;
  }
  vorlix::HeadlessHost host;
  vorlix::Platform platform(host);
  vorlix::Game g(platform);
  vorlix::loadSpriteImages(g);
  if (scalable) {
    std::ofstream out(argv[2], std::ios::binary);
    out << vorlix::iconSvg(g.presentation.manImage);
    if (!out.flush()) {
      std::cerr << "make_icon: cannot write " << argv[2] << '\n';
      return 1;
    }
    return 0;
  }
  const std::vector<std::uint8_t> rgba = vorlix::iconRgba(g.presentation.manImage, size);
  try {
    vorlix::writePngFile(argv[2], rgba, size, size, 4);
  } catch (const std::runtime_error& e) {
    std::cerr << "make_icon: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
