/*
 * Drives a Screen through its public calls and checks what comes back by four routes: single
 * pixels, the recorded text rows, the converted RGB picture and the version counters. Tests build
 * screens of their own, so no state passes between them. The mode has to be set before anything is
 * drawn, because the text screen refuses drawing and a change of mode or width clears what is
 * there. Text positions count from 1 and pixels from 0, so text row r covers pixel rows 8(r-1) to
 * 8r-1. Images travel from getImage through a packed store to putImageXor, which combines them
 * with the pixels already present.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/font.h"

namespace vorlix {
namespace {

// Passes only when the call throws a RuntimeError with exactly this text. A call that returns is
// reported by ADD_FAILURE, and an exception of another type leaves the helper and fails the
// running test. The label tells apart the many calls made from one test.
void expectIllegal(const std::function<void()>& call, const std::string& what) {
  try {
    call();
    ADD_FAILURE() << "no error: " << what;
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Illegal function call") << what;
  }
}

// The mode has to be set here because a fresh Screen starts in mode 0, where drawing throws. The
// tests count on the pixels being 0 at this point.
Screen graphicsScreen() {
  Screen s;
  s.setScreenMode(1, 1);
  return s;
}

// A little of everything, so that a change anywhere shows.
void drawClutter(Screen& s) {
  s.drawLine(0, 0, 319, 199, 1);
  s.fillBox(100, 50, 140, 80, 3);
  s.drawBox(10, 10, 60, 40, 2);
  // Row 25 lies outside the scrolling rows, and the text is printed without a new line, so the
  // shapes drawn before it stay where they are.
  s.locate(25, 2);
  s.printText("Score", false);
}

// The picture holds three bytes a pixel, row after row, red first. At width 320 the pixel (5, 5)
// starts at byte (5 * 320 + 5) * 3 = 4815. The result reads as 0xRRGGBB.
std::uint32_t rgbAt(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return static_cast<std::uint32_t>(rgb[at] << 16 | rgb[at + 1] << 8 | rgb[at + 2]);
}

// ---------------------------------------------------------------- modes and arguments

TEST(ScreenModes, EachModeHasItsSizeAndAChangeOfModeClears) {
  Screen s;
  EXPECT_EQ(s.mode(), 0);
  s.setScreenMode(1, 1);
  EXPECT_EQ(s.textColumns(), 40);
  EXPECT_EQ(s.pixelWidth(), 320);
  EXPECT_EQ(s.bitsPerPixel(), 2);
  EXPECT_EQ(s.pixels().size(), 320u * 200u);
  s.fillBox(0, 0, 9, 9, 3);
  s.locate(3, 5);
  s.printText("X", false);
  s.setScreenMode(1);  // no change of mode: nothing is cleared
  EXPECT_EQ(s.readPixel(5, 5), 3);
  EXPECT_EQ(s.textRows()[2].substr(4, 1), "X");

  s.setScreenMode(2);
  EXPECT_EQ(s.textColumns(), 80);
  EXPECT_EQ(s.pixelWidth(), 640);
  EXPECT_EQ(s.bitsPerPixel(), 1);
  // The filled box had put colour 3 here, so a 0 shows that the change of mode cleared the pixels
  // as well as the text.
  EXPECT_EQ(s.readPixel(5, 5), 0);
  EXPECT_EQ(s.textRows()[2], std::string(80, ' '));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);

  s.setScreenMode(0);
  EXPECT_EQ(s.bitsPerPixel(), 0);
  s.setWidth(40);
  EXPECT_EQ(s.textColumns(), 40);
  // 40 columns of 8 pixels each.
  EXPECT_EQ(s.pixelWidth(), 320);
  s.printText("kept", false);
  s.setWidth(40);  // the same width again keeps the screen
  EXPECT_EQ(s.textRows()[0].substr(0, 4), "kept");
  // Unlike the repeated 40 above, this is a real change of width, so the word printed before it
  // must be gone.
  s.setWidth(80);
  EXPECT_EQ(s.textRows()[0], std::string(80, ' '));
}

TEST(ScreenModes, ArgumentsOutOfRangeAreIllegal) {
  Screen s;
  // Fixes the width at 40, which makes column 41 the first one out of range below.
  s.setWidth(40);
  expectIllegal([&] { s.setScreenMode(3); }, "mode 3");
  expectIllegal([&] { s.setScreenMode(-1); }, "mode -1");
  expectIllegal([&] { s.setWidth(60); }, "width 60");
  expectIllegal([&] { s.setColour(16, 0); }, "foreground 16");
  expectIllegal([&] { s.setColour(-1, 0); }, "foreground -1");
  // The background has a smaller range than the foreground: 8 is refused here, while other tests
  // use 14 as a foreground.
  expectIllegal([&] { s.setColour(7, 8); }, "background 8");
  expectIllegal([&] { s.locate(0, 1); }, "row 0");
  expectIllegal([&] { s.locate(26, 1); }, "row 26");
  expectIllegal([&] { s.locate(1, 41); }, "column 41 of 40");
  expectIllegal([&] { s.locate(1, 0); }, "column 0");
  // On the text screen there is nothing to draw on.
  expectIllegal([&] { s.drawLine(0, 0, 1, 1, 1); }, "line on the text screen");
  expectIllegal([&] { s.drawBox(0, 0, 1, 1, 1); }, "box on the text screen");
  expectIllegal([&] { s.fillBox(0, 0, 1, 1, 1); }, "filled box on the text screen");
  SpriteImage image;
  expectIllegal([&] { s.getImage(0, 0, 1, 1, image); }, "capture on the text screen");
  // Reading differs from drawing: on the text screen it answers -1 and does not throw.
  EXPECT_EQ(s.readPixel(0, 0), -1);
  // Nothing of that moved the cursor or changed the colours.
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(s.cursorRow(), 1);
  // The last row and the last column are themselves legal, so the limits are inclusive.
  s.locate(25, 40);
  EXPECT_EQ(s.cursorColumn(), 40);
}

// ---------------------------------------------------------------- printing and scrolling

TEST(ScreenText, TextRowsRecordWhatWasPrintedUntilTheScreenIsCleared) {
  for (int mode : {0, 1, 2}) {
    Screen s;
    s.setScreenMode(mode, 1);
    // Taken from the screen and not written as a number, so that the same checks hold whatever
    // width each mode has.
    const int columns = s.textColumns();
    s.locate(3, 5);
    s.printText("Hello", true);
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorColumn(), 1);
    // Two columns are left on row 1: "wr" fills them and "ap" goes on at row 2, which leaves the
    // cursor in column 3.
    s.locate(1, columns - 1);
    s.printText("wrap", false);  // the end of the row wraps to the next
    const std::vector<std::string> rows = s.textRows();
    ASSERT_EQ(rows.size(), 25u);
    for (const std::string& row : rows) {
      ASSERT_EQ(row.size(), static_cast<std::size_t>(columns));
    }
    EXPECT_EQ(rows[2].substr(4, 5), "Hello") << "mode " << mode;
    EXPECT_EQ(rows[0].substr(columns - 2), "wr");
    EXPECT_EQ(rows[1].substr(0, 3), "ap ");
    EXPECT_EQ(s.cursorRow(), 2);
    EXPECT_EQ(s.cursorColumn(), 3);

    s.clearScreen();
    for (const std::string& row : s.textRows()) {
      EXPECT_EQ(row, std::string(columns, ' '));
    }
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 1);
  }
}

TEST(ScreenText, RowsOneToTwentyFourScrollAndRowTwentyFiveStays) {
  Screen s;
  s.setScreenMode(1, 1);
  // No new line is printed, so filling all 25 rows moves nothing and each row starts with its own
  // number.
  for (int row = 1; row <= 25; ++row) {
    s.locate(row, 1);
    s.printText("row" + std::to_string(row), false);
  }
  // A trailing ";" on row 25 never scrolls, not even when the text reaches the last column.
  s.locate(25, 37);
  // Four characters from column 37 end exactly in column 40. On rows 1 to 24 going past the end
  // moves the cursor on; here it has to stay on row 25.
  s.printText("abcd", false);
  EXPECT_EQ(s.textRows()[0].substr(0, 4), "row1");
  EXPECT_EQ(s.textRows()[24].substr(36), "abcd");
  EXPECT_EQ(s.cursorRow(), 25);

  // A new line from row 24 scrolls the window up by one.
  s.locate(24, 1);
  // The x replaces only the first letter of "row24". The new line then moves rows 2 to 24 up by
  // one, leaving row 24 blank and row 25 alone.
  s.printText("x", true);
  std::vector<std::string> rows = s.textRows();
  EXPECT_EQ(rows[0].substr(0, 4), "row2");
  EXPECT_EQ(rows[22].substr(0, 5), "xow24");  // row 24, its "r" printed over, one up
  EXPECT_EQ(rows[23], std::string(40, ' '));
  EXPECT_EQ(rows[24].substr(0, 5), "row25");
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.cursorColumn(), 1);

  // A new line from row 25 also scrolls rows 1..24 and lands on row 24.
  s.locate(25, 10);
  s.printText("", true);
  rows = s.textRows();
  // The second scroll since the rows were numbered, so "row3" is now on top.
  EXPECT_EQ(rows[0].substr(0, 4), "row3");
  EXPECT_EQ(rows[24].substr(0, 5), "row25");
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.cursorColumn(), 1);

  // Wrapping past the end of row 24 scrolls as well.
  s.locate(24, 39);
  // From column 39, "y" and "z" fill the row and "!" no longer fits. The scroll carries "yz" up to
  // row 23, and "!" lands at the start of the emptied row 24.
  s.printText("yz!", false);
  rows = s.textRows();
  EXPECT_EQ(rows[22].substr(38), "yz");
  EXPECT_EQ(rows[23].substr(0, 2), "! ");
  EXPECT_EQ(rows[0].substr(0, 4), "row4");
}

TEST(ScreenText, ScrollingMovesThePixelsOfTheGraphicsScreenToo) {
  Screen s = graphicsScreen();
  s.fillBox(0, 8, 319, 15, 2);     // text row 2
  s.fillBox(0, 192, 319, 199, 1);  // row 25
  s.locate(24, 1);
  // An empty text with a new line is enough to scroll: the band at pixel rows 8 to 15 moves to 0
  // to 7, and row 8 takes the blank that was at 16.
  s.printText("", true);
  EXPECT_EQ(s.readPixel(100, 0), 2);
  EXPECT_EQ(s.readPixel(100, 7), 2);
  EXPECT_EQ(s.readPixel(100, 8), 0);
  EXPECT_EQ(s.readPixel(100, 195), 1);
}

TEST(ScreenText, TheTextScreenKeepsEachCellsColoursAndShowsThem) {
  Screen s;
  s.setWidth(40);
  s.setColour(14, 1);
  s.clearScreen();  // blanks in the current background
  // Set after the clear, so these colours reach only the cell printed next, and the blanks keep
  // the background of the clear.
  s.setColour(6, 3);
  s.locate(2, 3);
  s.printText("A", false);
  std::vector<std::uint8_t> rgb;
  s.renderRgb(rgb);
  ASSERT_EQ(rgb.size(), 320u * 200u * 3u);
  EXPECT_EQ(rgbAt(rgb, 320, 300, 150), 0x0000AAu);  // cleared to blue
  // The cell of "A": the glyph's lit pixels brown, the rest cyan.
  const std::array<std::uint8_t, 8>& glyph = glyphRows('A');
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Bit 7 of a glyph row is its leftmost pixel: x = 0 shifts by 7, x = 7 by 0. The cell at row
      // 2, column 3 starts at pixel (16, 8).
      const bool lit = (glyph[y] >> (7 - x) & 1) != 0;
      EXPECT_EQ(rgbAt(rgb, 320, 16 + x, 8 + y), lit ? 0xAA5500u : 0x00AAAAu);
    }
  }
}

TEST(ScreenText, TextOnTheGraphicsScreensIsDrawnOverItsWholeCell) {
  for (int mode : {1, 2}) {
    Screen s;
    s.setScreenMode(mode, 1);
    // Two cells are filled with a colour other than 0, so the unlit pixels of the glyph must be
    // written as 0 to pass, and the second cell shows whether printing spills over.
    s.fillBox(0, 0, 15, 7, mode == 1 ? 2 : 1);
    s.locate(1, 1);
    s.printText("7", false);
    const std::array<std::uint8_t, 8>& glyph = glyphRows('7');
    const int ink = mode == 1 ? 3 : 1;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool lit = (glyph[y] >> (7 - x) & 1) != 0;
        EXPECT_EQ(s.readPixel(x, y), lit ? ink : 0) << "mode " << mode << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(s.readPixel(8, 0), mode == 1 ? 2 : 1);  // the next cell is untouched
  }
}

// ---------------------------------------------------------------- drawing

TEST(ScreenDrawing, LinesAndBoxesOffTheScreenAreClampedToItsEdges) {
  Screen s = graphicsScreen();
  // Both ends lie outside, so the line has to run from x = 0 to x = 319 at its own height.
  s.drawLine(-50, 5, 400, 5, 1);
  for (int x : {0, 160, 319}) {
    EXPECT_EQ(s.readPixel(x, 5), 1);
  }
  s.drawLine(7, -30, 7, 500, 2);
  for (int y : {0, 100, 199}) {
    EXPECT_EQ(s.readPixel(7, y), 2);
  }

  s.clearScreen();
  s.drawBox(-10, -10, 330, 210, 3);  // the outline runs along the screen's own edges
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 0}, {160, 199}, {0, 100}, {319, 100}}) {
    EXPECT_EQ(s.readPixel(x, y), 3) << x << "," << y;
  }
  // Only the outline is drawn; the pixel just inside the corner keeps the cleared colour.
  EXPECT_EQ(s.readPixel(1, 1), 0);

  s.clearScreen();
  s.fillBox(300, 190, 1000, 1000, 6);  // colours beyond 3 are masked: 6 -> 2
  EXPECT_EQ(s.readPixel(299, 195), 0);
  EXPECT_EQ(s.readPixel(300, 190), 2);
  EXPECT_EQ(s.readPixel(319, 199), 2);
}

TEST(ScreenDrawing, LinesIncludeBothEndsAndFollowTheSteeperAxis) {
  Screen s = graphicsScreen();
  // Six steps across and three down: the longer axis decides, giving 6 + 1 = 7 pixels with both
  // ends counted.
  s.drawLine(10, 10, 16, 13, 1);
  int lit = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      lit += s.readPixel(x, y) == 1 ? 1 : 0;
    }
  }
  EXPECT_EQ(lit, 7);  // one pixel per column of the longer axis
  EXPECT_EQ(s.readPixel(10, 10), 1);
  EXPECT_EQ(s.readPixel(16, 13), 1);
  s.drawLine(30, 30, 30, 30, 3);  // a single point
  EXPECT_EQ(s.readPixel(30, 30), 3);
}

TEST(ScreenDrawing, ReadPixelOffTheScreenIsMinusOne) {
  Screen s = graphicsScreen();
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {320, 0}, {0, 200}}) {
    EXPECT_EQ(s.readPixel(x, y), -1) << x << "," << y;
  }
  s.setScreenMode(2);
  // The limit follows the mode: x = 639 exists here, although 320 was already off the screen in
  // mode 1.
  EXPECT_EQ(s.readPixel(639, 199), 0);
  EXPECT_EQ(s.readPixel(640, 0), -1);
}

// ---------------------------------------------------------------- images

TEST(ScreenImages, ThePackedStoreHoldsTheLeftmostPixelHighAndTheFirstByteLow) {
  Screen s = graphicsScreen();
  s.drawLine(3, 0, 4, 0, 2);  // 0 0 0 2 2 0 0 0
  SpriteImage image;
  s.getImage(7, 0, 0, 0, image);  // any corner order
  ASSERT_EQ(image.elements.size(), 3u);
  // The first element is the width in bits, 8 pixels of 2 bits each, and the second is the height
  // in rows.
  EXPECT_EQ(image.elements[0], 16);
  EXPECT_EQ(image.elements[1], 1);
  // The pixels pack into the bytes 0x02 and 0x80. With the first byte low the element is 0x8002,
  // which is -32766 as a signed 16-bit number.
  EXPECT_EQ(image.elements[2], -32766);

  // Rows are not aligned to elements: three 1-byte rows share two elements.
  s.clearScreen();
  s.drawLine(0, 0, 0, 2, 1);
  s.drawLine(3, 1, 3, 1, 3);
  s.getImage(0, 0, 3, 2, image);
  ASSERT_EQ(image.elements.size(), 4u);
  // The rows pack to 0x40, 0x43 and 0x40. The first two share this element, low byte first, and
  // the third sits alone in the low half of the next.
  EXPECT_EQ(image.elements[2], static_cast<std::int16_t>(0x4340));
  EXPECT_EQ(image.elements[3], 0x40);
}

TEST(ScreenImages, ACapturedImagePutsBackTheSamePixelsAndTwiceRestoresTheScreen) {
  Screen s = graphicsScreen();
  drawClutter(s);
  SpriteImage image;
  s.getImage(95, 45, 150, 90, image);  // 56 x 46 pixels, 112 bits a row
  EXPECT_EQ(image.elements[0], 112);
  EXPECT_EQ(image.elements[1], 46);
  const std::vector<std::uint8_t> before = s.pixels();

  Screen blank = graphicsScreen();
  // On a screen of zeros, exclusive-or is a plain copy, so the pixels can be compared directly
  // with those captured.
  blank.putImageXor(95, 45, image);
  for (int y = 45; y <= 90; ++y) {
    for (int x = 95; x <= 150; ++x) {
      ASSERT_EQ(blank.readPixel(x, y), s.readPixel(x, y));
    }
  }

  // The target already holds part of the diagonal line, so the second put has to bring back
  // existing pixels and not merely blank ones.
  s.putImageXor(200, 120, image);
  EXPECT_NE(s.pixels(), before);
  s.putImageXor(200, 120, image);
  EXPECT_EQ(s.pixels(), before);
}

// Every pixel of an image goes where imagePixel reads it, in both modes, whatever its width:
// rows that end within a byte, and rows of an odd number of bytes, which start in either half
// of an element.
TEST(ScreenImages, PutsEachPixelOfAnyWidthWhereItsBitsSay) {
  struct Case {
    int mode;
    // The width is in bits, as in the image itself, so it need not be a whole number of pixels: 11
    // bits in mode 1 hold 5 pixels and one bit over.
    int widthBits;
    int height;
  };
  for (const Case& c : {Case{1, 16, 3}, Case{1, 10, 4}, Case{1, 11, 3}, Case{1, 24, 5},
                        Case{1, 2, 7}, Case{2, 9, 3}, Case{2, 13, 4}, Case{2, 1, 5}}) {
    SpriteImage image{
        {static_cast<std::int16_t>(c.widthBits), static_cast<std::int16_t>(c.height)}};
    // Each row is rounded up to whole bytes, then the total to whole elements. For 24 bits and 5
    // rows that is 3 * 5 = 15 bytes, hence 8 elements.
    const int bytes = (c.widthBits + 7) / 8 * c.height;
    for (int e = 0; e < (bytes + 1) / 2; ++e) {
      // The value changes with the position and the width, so a pixel taken from the wrong element
      // is likely to show. The cast keeps the low 16 bits.
      image.elements.push_back(static_cast<std::int16_t>(0x9E37 * (e + 1) + 0x4A5B * c.widthBits));
    }
    Screen s;
    s.setScreenMode(c.mode, 1);
    drawClutter(s);
    const Screen before = s;
    const int bits = c.mode == 1 ? 2 : 1;
    s.putImageXor(37, 21, image);
    // The whole screen is compared, not just the image's area, so a pixel written outside it fails
    // too.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < (c.mode == 1 ? 320 : 640); ++x) {
        const bool inside = x >= 37 && x < 37 + c.widthBits / bits && y >= 21 && y < 21 + c.height;
        const int put = inside ? imagePixel(image, x - 37, y - 21, bits) : 0;
        ASSERT_EQ(s.readPixel(x, y), before.readPixel(x, y) ^ put)
            << "mode " << c.mode << ", " << c.widthBits << " bits: " << x << "," << y;
      }
    }
  }
}

TEST(ScreenImages, AnImageNotWhollyOnTheScreenOrMalformedChangesNothing) {
  Screen s = graphicsScreen();
  drawClutter(s);
  SpriteImage image;
  s.getImage(0, 0, 7, 7, image);
  // The refused captures are given the same image that the cases below go on using, so it must
  // still hold the 8 x 8 picture afterwards.
  expectIllegal([&] { s.getImage(-1, 0, 7, 7, image); }, "capture from x -1");
  expectIllegal([&] { s.getImage(0, 0, 320, 7, image); }, "capture to x 320");
  expectIllegal([&] { s.getImage(0, 195, 7, 200, image); }, "capture to y 200");

  const std::vector<std::uint8_t> before = s.pixels();
  const std::uint64_t version = s.version();
  SpriteImage shortStore = image;
  // 8 x 8 pixels of 2 bits need 16 bytes, so 8 elements after the two for the size. One fewer no
  // longer covers what the size promises.
  shortStore.elements.pop_back();
  SpriteImage negativeWidth = image;
  negativeWidth.elements[0] = -16;
  SpriteImage negativeHeight = image;
  negativeHeight.elements[1] = -1;
  const struct {
    int x, y;
    // A reference can hold the temporary image of the last case because, in a brace-initialised
    // aggregate, the temporary lives as long as the array.
    const SpriteImage& image;
    const char* what;
  } cases[] = {
      {313, 0, image, "one pixel past the right edge"},
      {0, 193, image, "one row past the bottom"},
      {-1, 10, image, "left of the screen"},
      {10, -1, image, "above the screen"},
      {10, 10, shortStore, "too few elements"},
      {10, 10, negativeWidth, "negative width"},
      {10, 10, negativeHeight, "negative height"},
      {10, 10, SpriteImage{{16}}, "no height"},
  };
  for (const auto& c : cases) {
    expectIllegal([&] { s.putImageXor(c.x, c.y, c.image); }, c.what);
  }
  EXPECT_EQ(s.pixels(), before);
  // A refused call must not count as a change either.
  EXPECT_EQ(s.version(), version);
  // 312 + 8 = 320 and 192 + 8 = 200, so this touches both edges without crossing them. An
  // exception here would fail the test.
  s.putImageXor(312, 192, image);  // just fits in the corner
}

TEST(ScreenImages, TheOneHundredFromTheFineScreenShowsNarrowedOnTheGraphicsScreen) {
  Screen s;
  s.setScreenMode(2);
  s.clearScreen();
  s.locate(1, 1);
  s.printText("100", true);
  SpriteImage hundred;
  // Three characters of 8 pixels at one bit each make 24 bits, or 3 bytes a row over 8 rows.
  s.getImage(0, 0, 23, 7, hundred);
  ASSERT_EQ(hundred.elements.size(), 14u);  // 2 + 24 bytes
  EXPECT_EQ(hundred.elements[0], 24);
  EXPECT_EQ(hundred.elements[1], 8);
  // Byte 3r+k of the data is row r of character k's glyph.
  const char* text = "100";
  for (std::size_t byte = 0; byte < 24; ++byte) {
    const auto element = static_cast<std::uint16_t>(hundred.elements[2 + byte / 2]);
    const auto value = static_cast<std::uint8_t>(byte % 2 == 0 ? element & 0xFF : element >> 8);
    // For byte 7, 7 % 3 = 1 picks the second character and 7 / 3 = 2 its third row.
    EXPECT_EQ(value, glyphRows(static_cast<unsigned char>(text[byte % 3]))[byte / 3]) << byte;
  }

  // On the graphics screen every two bits are one pixel: 12 x 8, colour 2 x left + right.
  s.setScreenMode(1, 1);
  // The store does not record the mode it came from: its 24 bits a row are simply read as 12
  // pixels of 2 bits. The change of mode has cleared the screen, so the exclusive-or shows the
  // image itself.
  s.putImageXor(100, 50, hundred);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      const std::uint8_t row = glyphRows(static_cast<unsigned char>(text[x / 4]))[y];
      // Four narrowed pixels make up one character. For x = 5 that is the second character, and 6
      // - 2 * 1 = 4 selects bits 5 and 4 of its row.
      const int shift = 6 - 2 * (x % 4);
      EXPECT_EQ(s.readPixel(100 + x, 50 + y), row >> shift & 3) << x << "," << y;
    }
  }
  EXPECT_EQ(s.readPixel(112, 50), 0);
}

// ---------------------------------------------------------------- the picture

TEST(ScreenPicture, GraphicsColoursAndVersion) {
  Screen s = graphicsScreen();
  std::uint64_t version = s.version();
  for (int colour = 0; colour < 4; ++colour) {
    s.fillBox(colour * 10, 0, colour * 10 + 9, 9, colour);
    // The version must rise even for colour 0 on a blank screen: it counts drawing calls that
    // reach pixels, not pixels that end up different.
    EXPECT_GT(s.version(), version);
    version = s.version();
  }
  std::vector<std::uint8_t> rgb;
  s.renderRgb(rgb);
  ASSERT_EQ(rgb.size(), 320u * 200u * 3u);
  EXPECT_EQ(rgbAt(rgb, 320, 5, 5), 0x000000u);
  EXPECT_EQ(rgbAt(rgb, 320, 15, 5), 0x55FFFFu);
  EXPECT_EQ(rgbAt(rgb, 320, 25, 5), 0xFF5555u);
  EXPECT_EQ(rgbAt(rgb, 320, 35, 5), 0xFFFFFFu);

  s.setScreenMode(2);
  s.fillBox(600, 100, 639, 199, 1);
  // The same vector is passed again after the change of mode, so the conversion has to bring it to
  // the new size.
  s.renderRgb(rgb);
  ASSERT_EQ(rgb.size(), 640u * 200u * 3u);
  EXPECT_EQ(rgbAt(rgb, 640, 639, 199), 0xFFFFFFu);
  EXPECT_EQ(rgbAt(rgb, 640, 0, 0), 0x000000u);

  s.setScreenMode(0);
  s.setWidth(80);
  s.renderRgb(rgb);
  EXPECT_EQ(rgb.size(), 640u * 200u * 3u);
}

// Each drawing service marks the pixel rows it reached, and only those: a window converts just
// the marked rows again, so a row left unmarked must look as it did.
TEST(ScreenPicture, EachChangeMarksJustThePixelRowsItReaches) {
  SpriteImage figure;
  {
    Screen source = graphicsScreen();
    // Solid colour 3 flips both bits of any pixel, so each pixel row the image reaches is sure to
    // look different.
    source.fillBox(0, 0, 7, 7, 3);
    source.getImage(0, 0, 7, 7, figure);
  }
  const struct {
    const char* what;
    int mode;  // the screen it starts on: 0 text (40 columns), 1 graphics
    std::function<void(Screen&)> change;
    // The end is exclusive: a box filled from y = 50 to 52 marks 50 up to 53, and an equal pair
    // means no row at all.
    int first, end;  // the rows it must mark
  } cases[] = {
      {"a box filled", 1, [](Screen& s) { s.fillBox(0, 50, 10, 52, 2); }, 50, 53},
      {"a line uphill", 1, [](Screen& s) { s.drawLine(5, 190, 300, 10, 1); }, 10, 191},
      {"a line off the top", 1, [](Screen& s) { s.drawLine(-5, -20, 400, 3, 3); }, 0, 4},
      {"a box outline", 1, [](Screen& s) { s.drawBox(10, 10, 60, 40, 2); }, 10, 41},
      {"an image", 1, [&](Screen& s) { s.putImageXor(200, 120, figure); }, 120, 128},
      {"text on row 25", 1,
       [](Screen& s) {
         s.locate(25, 2);
         s.printText("Score", false);
       },
       192, 200},
      {"text on the text screen", 0,
       [](Screen& s) {
         s.locate(3, 1);
         s.printText("AB", false);
       },
       16, 24},
      {"a line that scrolls", 0,
       [](Screen& s) {
         // Scrolling moves rows 1 to 24, so it marks pixel rows 0 to 191 and leaves the eight of
         // row 25 unmarked.
         s.locate(24, 1);
         s.printText("X", true);
       },
       0, 192},
      {"a clear", 1, [](Screen& s) { s.clearScreen(); }, 0, 200},
      {"a new mode", 1, [](Screen& s) { s.setScreenMode(2); }, 0, 200},
      {"a new width", 0, [](Screen& s) { s.setWidth(80); }, 0, 200},
      {"colours and the cursor alone", 0,
       [](Screen& s) {
         // Neither call touches a cell already on the screen; they only affect later printing, so
         // no row may be marked.
         s.setColour(14, 1);
         s.locate(5, 5);
       },
       0, 0},
  };
  for (const auto& c : cases) {
    Screen s;
    if (c.mode == 1) {
      s = graphicsScreen();
      drawClutter(s);
    } else {
      s.setWidth(40);
      for (int row = 1; row <= 24; ++row) {
        s.locate(row, 1);
        // Each row gets its own letter, "B" on row 1 to "Y" on row 24, so a scroll changes what
        // the rows show. With 39 characters the last column stays free and nothing wraps while the
        // screen is being filled.
        s.printText(std::string(39, static_cast<char>('A' + row)), false);
      }
    }
    // Taken after the setup, so that only what the change itself marks counts as newer.
    const std::uint64_t before = s.version();
    std::vector<std::uint8_t> was;
    s.renderRgb(was);
    c.change(s);
    std::vector<std::uint8_t> now;
    s.renderRgb(now);
    const std::size_t rowBytes = now.size() / 200;
    for (int y = 0; y < 200; ++y) {
      const bool marked = s.rowVersion(y) > before;
      EXPECT_EQ(marked, y >= c.first && y < c.end) << c.what << ", row " << y;
      // A new mode or width can change the size of the picture, and then the old rows have no
      // counterpart to compare with. Marked rows are not required to look different; only unmarked
      // ones must be the same.
      if (!marked && was.size() == now.size()) {
        const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes);
        EXPECT_TRUE(std::equal(now.begin() + at,
                               now.begin() + at + static_cast<std::ptrdiff_t>(rowBytes),
                               was.begin() + at))
            << c.what << ", row " << y << " changed unmarked";
      }
    }
    EXPECT_EQ(s.version() > before, c.end > c.first) << c.what;

    // The marked rows converted alone give the same picture as a whole conversion.
    if (was.size() == now.size()) {
      // Brings the old picture up to date in place. For the case that marks nothing the range is
      // empty, and the old picture must already equal the new one.
      s.renderRgbRows(was, c.first, c.end);
      EXPECT_EQ(was, now) << c.what;
    }
  }
}

TEST(ScreenFont, PrintableCharactersHaveDistinctGlyphsThatKeepTheirSpacing) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int ch = 33; ch <= 126; ++ch) {
    const std::array<std::uint8_t, 8>& glyph = glyphRows(static_cast<unsigned char>(ch));
    // The insertion reports false when an equal glyph is already in the set, which is how a repeat
    // is found.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of '" << static_cast<char>(ch) << "' repeats";
    int lit = 0;
    for (std::uint8_t row : glyph) {
      lit += std::popcount(row);
      // Bit 0 is the rightmost pixel of the cell. Keeping it blank leaves a gap between
      // neighbouring characters, as cells are drawn side by side.
      EXPECT_EQ(row & 1, 0) << "column 7 of '" << static_cast<char>(ch) << "'";
    }
    EXPECT_GT(lit, 0) << static_cast<char>(ch);
  }
  // The space is checked apart from the loop above, which demands at least one lit pixel.
  for (std::uint8_t row : glyphRows(' ')) {
    EXPECT_EQ(row, 0);
  }
}

}  // namespace
}  // namespace vorlix
