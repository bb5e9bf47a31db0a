#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_fixture.h"

namespace vorlix {
namespace {

// The pixel at (x, y) of a four-colour image: 2 bits a pixel, leftmost in the high bits, rows
// packed byte after byte, two bytes to an element with the first in the low half.
int pixelOf(const SpriteImage& image, int x, int y) {
  const int rowBytes = (image.elements[0] + 7) / 8;
  const int byteIndex = y * rowBytes + x / 4;
  const int elementIndex = 2 + byteIndex / 2;
  const auto element =
      static_cast<std::uint16_t>(image.elements[static_cast<std::size_t>(elementIndex)]);
  const int byte = byteIndex % 2 == 0 ? element & 0xFF : element >> 8;
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

std::vector<std::string> gridOf(const SpriteImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.elements[1]; ++y) {
    std::string row;
    for (int x = 0; x < image.elements[0] / 2; ++x) {
      const int v = pixelOf(image, x, y);
      row += v == 0 ? '.' : static_cast<char>('0' + v);
    }
    rows.push_back(row);
  }
  return rows;
}

// The element count a store of this size needs: header and the packed bytes, rounded up.
std::size_t storeSize(int widthBits, int height) {
  const int bytes = (widthBits + 7) / 8 * height;
  const int elements = 2 + (bytes + 1) / 2;
  return static_cast<std::size_t>(elements);
}

TEST(SpriteImages, DecodeToTheirPixelGrids) {
  testing::BoardGame b;
  const PresentationState& s = b.g.presentation;
  struct Case {
    const char* name;
    const SpriteImage* image;
    std::vector<std::string> grid;
  };
  const Case cases[] = {
      {"man",
       &s.manImage,
       {"........", "...22...", ".112211.", "..1111..", "22111122", "..1111..", ".112211.",
        "...22..."}},
      {"seeker",
       &s.seekerImage,
       {"........", "11...11.", ".22.22..", "..232...", "..232...", ".22.22..", "11...11.",
        "........"}},
      {"50",
       &s.boxPointsImage,
       {"333333...33333..", "33......33...33.", "33333...33..333.", "....33..33.3333.",
        "....33..3333.33.", "33..33..333..33.", ".3333....33333..", "................"}},
      {"ON",
       &s.gapSignImage,
       {"22222222222222222222", "2222...222..222..222", "222..2..22...22..222",
        "22..222..2....2..222", "22..222..2..2....222", "22..222..2..22...222",
        "222..2..22..222..222", "2222...222..222..222", "22222222222222222222"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = static_cast<int>(c.grid[0].size());
    const int height = static_cast<int>(c.grid.size());
    ASSERT_EQ(c.image->elements.size(), storeSize(width * 2, height));
    EXPECT_EQ(c.image->elements[0], width * 2);
    EXPECT_EQ(c.image->elements[1], height);
    EXPECT_EQ(gridOf(*c.image), c.grid);
  }
  EXPECT_EQ(s.manImage.elements[3], -32766);  // row 1: bytes 02h and 80h
  // ON has 45 bytes: the last element holds the last one in its low half only.
  EXPECT_EQ(static_cast<std::uint16_t>(s.gapSignImage.elements.back()) >> 8, 0);
}

TEST(SpriteImages, BannerHasRedWingsAndTheNameOnACyanPanel) {
  testing::BoardGame b;
  const SpriteImage& banner = b.g.presentation.bannerImage;
  ASSERT_EQ(banner.elements.size(), storeSize(304, 9));
  EXPECT_EQ(banner.elements[0], 304);
  EXPECT_EQ(banner.elements[1], 9);
  int letterPixels[6] = {};
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 152; ++x) {
      const int v = pixelOf(banner, x, y);
      const int cell = (x - 51) / 8;
      const bool inLetter = y >= 1 && y <= 7 && x >= 51 && x < 99 && (x - 51) % 8 < 7;
      if (x < 48 || x > 101) {
        EXPECT_EQ(v, 2) << x << "," << y;
      } else if (inLetter) {
        EXPECT_TRUE(v == 1 || v == 2) << x << "," << y;
        letterPixels[cell] += v == 2 ? 1 : 0;
      } else {
        EXPECT_EQ(v, 1) << x << "," << y;
      }
    }
  }
  for (int cell = 0; cell < 6; ++cell) {
    EXPECT_GT(letterPixels[cell], 10) << "letter " << cell;
  }
}

TEST(SpriteImages, TheFiguresAreDrawnByExclusiveOrAroundTheirPlaces) {
  testing::BoardGame b(1);
  b.g.actors.playerX = 60;  // on the top line
  b.g.actors.playerY = 10;
  const std::vector<std::uint8_t> board = b.platform.screen().pixels();
  drawMan(b.g);
  // Row 4 of the man, 22111122, lies on the cyan line: red turns white, cyan turns black.
  EXPECT_EQ(b.pixel(56, 10), 3);
  EXPECT_EQ(b.pixel(58, 10), 0);
  EXPECT_EQ(b.pixel(60, 10), 0);  // his own place
  EXPECT_EQ(b.pixel(63, 10), 3);
  EXPECT_EQ(b.pixel(59, 7), 2);   // his head, over black
  EXPECT_EQ(b.pixel(64, 10), 1);  // right of the image
  drawMan(b.g);
  EXPECT_EQ(b.platform.screen().pixels(), board);

  drawSeeker(b.g);                  // in the bottom-right corner, (316, 190)
  EXPECT_EQ(b.pixel(316, 189), 3);  // red over the right-hand line
  EXPECT_EQ(b.pixel(313, 187), 1);  // cyan tip over black
  drawSeeker(b.g);
  EXPECT_EQ(b.platform.screen().pixels(), board);
}

}  // namespace
}  // namespace vorlix
