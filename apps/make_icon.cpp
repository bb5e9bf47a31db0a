// Draws the game's icon: the man as he walks the lines, blown up with hard pixel edges on a
// transparent square. Run at build time: make_icon SIZE OUT.png (SIZE a multiple of 8).

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/icon.h"
#include "platform/platform.h"
#include "runner/png.h"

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
  const std::vector<std::uint8_t> rgba = vorlix::iconRgba(g.presentation.manImage, size);
  try {
    vorlix::writePngFile(argv[2], rgba, size, size, 4);
  } catch (const std::runtime_error& e) {
    std::cerr << "make_icon: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
