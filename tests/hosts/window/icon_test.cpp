// The window's icon: the man blown up with hard pixel edges.

#include "hosts/window/icon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

// Checks the icon in both its forms, RGBA bytes and SVG text, against the sprite it is made from.
// The first test draws the man on the emulated screen and compares each icon pixel with the screen
// pixel it enlarges. The second takes the RGBA icon at its natural size as the reference for the
// SVG, so it leans on the first. The last uses a small hand-made image to pin down centring,
// transparency and the empty image.
TEST(Icon, ShowsTheManAsTheScreenDrawsHim) {
  HeadlessHost host;
  Platform platform(host);
  Game g(platform);
  loadSpriteImages(g);
  const SpriteImage& man = g.presentation.manImage;
  platform.setScreenMode(1, 1);
  // XOR over colour 0 leaves the image's own colours, so the screen can serve as the reference.
  platform.putImageXor(0, 0, man);
  // The first element is the width in bits at two bits a pixel, so 16 means 8 pixels; the second
  // is already in rows.
  const int width = man.elements[0] / 2;
  const int height = man.elements[1];
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 8);

  const std::vector<std::uint8_t> icon = iconRgba(man, 64);  // 8 icon pixels a screen pixel
  ASSERT_EQ(icon.size(), 64u * 64 * 4);
  // Indexed by screen colour 0 to 3. Entry 0 is never compared, because colour 0 must come out
  // transparent.
  const std::uint8_t colours[4][3] = {
      {0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {255, 255, 255}};
  int seen = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int colour = platform.readPixel(x / 8, y / 8);
      // Four bytes a pixel, row by row: x = 9, y = 1 starts at byte (64 + 9) * 4 = 292.
      const std::uint8_t* p = &icon[(static_cast<std::size_t>(y) * 64 + x) * 4];
      ASSERT_EQ(p[3], colour == 0 ? 0 : 255) << x << "," << y;
      if (colour != 0) {
        ++seen;
        EXPECT_EQ(p[0], colours[colour][0]);
        EXPECT_EQ(p[1], colours[colour][1]);
        EXPECT_EQ(p[2], colours[colour][2]);
      }
    }
  }
  // An entirely blank man would pass the loop without one colour compared.
  EXPECT_GT(seen, 0);
}

TEST(Icon, TheScalableIconHasASquareForEveryPixelOfTheMan) {
  HeadlessHost host;
  Platform platform(host);
  Game g(platform);
  loadSpriteImages(g);
  const SpriteImage& man = g.presentation.manImage;
  const std::vector<std::uint8_t> pixels = iconRgba(man, 8);  // one icon pixel a pixel
  const std::string svg = iconSvg(man);
  EXPECT_NE(svg.find("viewBox=\"0 0 8 8\""), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  int squares = 0;
  for (std::size_t at = svg.find("<rect"); at != std::string::npos;
       at = svg.find("<rect", at + 1)) {
    int x = -1;
    int y = -1;
    unsigned r = 0;
    unsigned gr = 0;
    unsigned b = 0;
    // All five fields must be read before x and y, which start at -1, are used as an index.
    ASSERT_EQ(std::sscanf(svg.c_str() + at,
                          "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%2x%2x%2x\"",
                          &x, &y, &r, &gr, &b),
              5);
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 8 + x) * 4];
    EXPECT_EQ(p[3], 255) << x << "," << y;
    EXPECT_EQ(p[0], r);
    EXPECT_EQ(p[1], gr);
    EXPECT_EQ(p[2], b);
    ++squares;
  }
  int opaque = 0;
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    opaque += pixels[i] == 255 ? 1 : 0;
  }
  // Each square was matched to an opaque pixel above; the equal count shows a pixel that got no
  // square.
  EXPECT_EQ(squares, opaque);
  EXPECT_GT(squares, 0);
}

TEST(Icon, CentresAnImageThatIsNotSquare) {
  // 4 x 2 pixels: colours 0 1 2 3, then 3 2 1 0.
  const SpriteImage image{{8, 2, static_cast<std::int16_t>(0xE41B)}};
  const std::vector<std::uint8_t> icon = iconRgba(image, 8);  // 2 icon pixels a pixel
  auto alpha = [&](int x, int y) { return icon[(static_cast<std::size_t>(y) * 8 + x) * 4 + 3]; };
  auto red = [&](int x, int y) { return icon[(static_cast<std::size_t>(y) * 8 + x) * 4]; };
  // Doubled, the image is 8 x 4, which leaves two clear rows above it (0 and 1) and two below (6
  // and 7).
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(alpha(x, 1), 0);  // above the image
    EXPECT_EQ(alpha(x, 6), 0);  // below it
  }
  EXPECT_EQ(alpha(0, 2), 0);   // colour 0 is transparent
  EXPECT_EQ(red(2, 2), 0x55);  // cyan
  EXPECT_EQ(red(4, 3), 0xFF);  // red
  EXPECT_EQ(red(0, 4), 0xFF);  // white
  EXPECT_EQ(alpha(7, 5), 0);
  // An image without pixels still gives a buffer of full size, 256 zero bytes, not an empty one.
  EXPECT_TRUE(iconRgba(SpriteImage{}, 8) == std::vector<std::uint8_t>(std::size_t{8} * 8 * 4, 0));
}

}  // namespace
}  // namespace vorlix
