/*
 * Keeps a character-cell picture and a pixel picture of one display and turns them into RGB on
 * request. Printing writes cells and, on the graphics screens, draws each glyph into the pixels as
 * well, while lines, boxes and images touch the pixels alone. The mode and the column count fix
 * the size of both stores, so a change of either goes through resetCells. Changes to the picture
 * end in touchRows, whose row stamps let a caller redraw just the stale rows. Arguments that are
 * refused throw before the screen is altered.
 */
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/font.h"
#include "platform/print_using.h"

namespace vorlix {

namespace {

constexpr int kTextWindowRows = 24;  // rows 1..24 scroll; row 25 stays put
// A cell is as high as a glyph, and 25 rows of 8 make exactly the 200 pixel rows; the scrolling
// and rendering arithmetic relies on that.
constexpr int kCellSize = 8;

// An index into the cell or pixel store; every index of a screen fits an int.
constexpr std::size_t at(int index) {
  return static_cast<std::size_t>(index);
}

// Being noreturn, it lets the code after a failed check count on the checked condition.
[[noreturn]] void illegalFunctionCall() {
  throw RuntimeError(kIllegalFunctionCall);
}

}  // namespace

int imagePixel(const SpriteImage& image, int x, int y, int bitsPerPixel) {
  if (image.elements.size() < 2 || x < 0 || y < 0 || bitsPerPixel <= 0) {
    return 0;
  }
  const auto rowBytes = static_cast<std::size_t>((image.elements[0] + 7) / 8);
  const int bit = x * bitsPerPixel;
  // Two bytes to an element, the first in its low half.
  const std::size_t index =
      static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(bit / 8);
  // The bound is the number of elements held, not the height the image claims, so an image cut
  // short reads as 0 beyond its end.
  if (2 + index / 2 >= image.elements.size()) {
    return 0;
  }
  const auto element = static_cast<std::uint16_t>(image.elements[2 + index / 2]);
  const auto byte = static_cast<std::uint8_t>(index % 2 == 0 ? element & 0xFF : element >> 8);
  // Pixels are packed from the high bits down: at 2 bits a pixel, x = 5 starts at bit 10, which is
  // bit 2 of byte 1, so that byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
  return byte >> (8 - bitsPerPixel - bit % 8) & ((1 << bitsPerPixel) - 1);
}

namespace {

// Puts the rows of an image that is whole and lies on the screen over the screen's pixels from
// `topLeft` on, each pixel XOR the screen's: a row's bytes in turn, the first pixel of a byte
// in its high bits, as imagePixel reads them, without looking up each pixel on its own. The
// fuzz build leaves this loop unwatched (fuzz/coverage-ignore.txt): it decides nothing.
void xorImageRows(std::uint8_t* topLeft, int stride, const SpriteImage& image, int width,
                  int height, std::size_t rowBytes, int bits) {
  const auto mask = static_cast<unsigned>((1 << bits) - 1);
  for (int row = 0; row < height; ++row) {
    std::uint8_t* line = topLeft + static_cast<std::ptrdiff_t>(row) * stride;
    const std::size_t rowStart = static_cast<std::size_t>(row) * rowBytes;
    int column = 0;
    for (std::size_t b = 0; b < rowBytes && column < width; ++b) {
      // The parity is that of the byte's place in the whole image, since rows are not aligned to
      // elements: with 3 bytes a row, row 1 starts at index 3, the high half of element 3.
      const std::size_t index = rowStart + b;
      // Two bytes to an element, the first in its low half.
      const auto element = static_cast<std::uint16_t>(image.elements[2 + index / 2]);
      const unsigned byte = index % 2 == 0 ? element & 0xFFU : element >> 8U;
      // The width test drops the padding at a row's end. Five pixels of 2 bits take two bytes, and
      // the second byte yields just one pixel.
      for (int shift = 8 - bits; shift >= 0 && column < width; shift -= bits) {
        line[column] = static_cast<std::uint8_t>(line[column] ^ ((byte >> shift) & mask));
        ++column;
      }
    }
  }
}

}  // namespace

Screen::Screen() {
  resetCells();
}

int Screen::pixelWidth() const {
  return mode_ == kTextMode ? columns_ * kCellSize : (mode_ == kGraphicsMode ? 320 : 640);
}

int Screen::bitsPerPixel() const {
  return mode_ == kTextMode ? 0 : (mode_ == kGraphicsMode ? 2 : 1);
}

// Turns a row and column counted from 1 into an index, so (2, 1) at 80 columns is cell 80. There
// is no check here: the cursor is kept within the grid by locate and putCharacter.
Screen::Cell& Screen::cellAt(int row, int column) {
  return cells_[at((row - 1) * columns_ + (column - 1))];
}

std::uint8_t& Screen::pixelAt(int x, int y) {
  return pixels_[at(y * pixelWidth() + x)];
}

// Raises the version first and then stamps the rows with the new number, so a reader holding the
// previous version finds these rows above it. The clamping keeps the range inside the 200 stamps;
// an empty range raises the version but stamps no row.
void Screen::touchRows(int first, int end) {
  ++version_;
  std::fill(rowVersions_.begin() + std::clamp(first, 0, kHeight),
            rowVersions_.begin() + std::clamp(end, 0, kHeight), version_);
}

// Blank cells in the current colours, dark pixels and the cursor home: the look of a screen
// that was just cleared or switched.
void Screen::resetCells() {
  const Cell blank{' ', static_cast<std::uint8_t>(foreground_),
                   static_cast<std::uint8_t>(background_)};
  // Both stores are sized afresh from the present mode and column count, which therefore have to
  // be set before this is called.
  cells_.assign(at(kRows * columns_), blank);
  pixels_.assign(at(pixelWidth() * kHeight), 0);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  touchRows(0, kHeight);
}

void Screen::setScreenMode(int mode, int colourSwitch, int page) {
  if (mode < 0 || mode > 2 || page < 0 || page > 7) {
    illegalFunctionCall();
  }
  // Stored ahead of the test for an unchanged mode, so the switch can be altered without clearing
  // the screen.
  if (colourSwitch >= 0) {
    colourSwitch_ = colourSwitch != 0 ? 1 : 0;
  }
  if (mode == mode_) {
    return;
  }
  mode_ = mode;
  // The graphics screens have their own cell grids; the text screen keeps the width it has.
  if (mode_ == kGraphicsMode) {
    // The text screen inherits this: going from the 320-pixel screen back to text leaves 40
    // columns until setWidth changes them.
    columns_ = 40;
  }
  if (mode_ == kFineGraphicsMode) {
    columns_ = 80;
  }
  resetCells();
}

void Screen::setWidth(int columns) {
  if (columns != 40 && columns != 80) {
    illegalFunctionCall();
  }
  // The graphics screens have a fixed number of columns.
  if (mode_ != 0 || columns == columns_) {
    return;
  }
  columns_ = columns;
  resetCells();
}

void Screen::setColour(int foreground, int background) {
  // These ranges keep the colours stored in cells within the 16 entries of the text palette, which
  // renderRgbRows indexes without a check.
  if (foreground < 0 || foreground > 15 || background < 0 || background > 7) {
    illegalFunctionCall();
  }
  foreground_ = foreground;
  background_ = background;
}

void Screen::clearScreen() {
  resetCells();
}

void Screen::hideFunctionKeyLine() {
  functionKeyLineHidden_ = true;
}

void Screen::locate(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > columns_) {
    illegalFunctionCall();
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

// The cursor wraps as soon as a row's last column is filled, and `newLine` then moves it once
// more. A text of 80 characters printed from column 1 of an 80-column row 5 wraps to row 6, and
// the new line takes it to row 7, leaving row 6 blank or as it was.
void Screen::printText(std::string_view text, bool newLine) {
  for (char ch : text) {
    putCharacter(ch);
  }
  if (newLine) {
    this->newLine();
  }
}

void Screen::printUsing(std::string_view format, std::span<const PrintItem> items, bool newLine) {
  // The whole text is formatted before a character is printed, so a format that throws leaves the
  // screen unchanged.
  printText(formatUsing(format, items), newLine);
}

void Screen::putCharacter(char ch) {
  Cell& cell = cellAt(cursorRow_, cursorColumn_);
  cell.ch = ch;
  cell.foreground = static_cast<std::uint8_t>(foreground_);
  cell.background = static_cast<std::uint8_t>(background_);
  // The cell is filled in every mode, which is how textRows can report text on the graphics
  // screens too; there the visible glyph comes from the pixels.
  if (mode_ != 0) {
    drawGlyph(cursorRow_, cursorColumn_, ch);
  }
  touchRows((cursorRow_ - 1) * kCellSize, cursorRow_ * kCellSize);
  if (cursorColumn_ < columns_) {
    ++cursorColumn_;
  } else if (cursorRow_ == kRows) {
    cursorColumn_ = 1;  // the bottom row never scrolls by itself: the text goes on at its start
  } else {
    newLine();
  }
}

void Screen::newLine() {
  // Row 25 also takes this branch: a new line there scrolls rows 1 to 24 and puts the cursor on
  // row 24, while row 25 keeps its text.
  if (cursorRow_ >= kTextWindowRows) {
    scrollUp();
    cursorRow_ = kTextWindowRows;
  } else {
    ++cursorRow_;
  }
  cursorColumn_ = 1;
}

void Screen::scrollUp() {
  const auto rowCells = static_cast<std::ptrdiff_t>(columns_);
  const auto windowEnd = cells_.begin() + kTextWindowRows * rowCells;
  // Rows 2 to 24 move onto rows 1 to 23. The ranges overlap, but a forward move is right because
  // the destination starts before the source.
  std::move(cells_.begin() + rowCells, windowEnd, cells_.begin());
  std::fill(
      windowEnd - rowCells, windowEnd,
      Cell{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)});
  if (mode_ != 0) {
    // One text row is 8 full pixel rows, 320 x 8 = 2560 pixels on the graphics screen, so drawings
    // in the window scroll along with the text.
    const auto rowPixels = static_cast<std::ptrdiff_t>(pixelWidth()) * kCellSize;
    const auto pixelsEnd = pixels_.begin() + kTextWindowRows * rowPixels;
    std::move(pixels_.begin() + rowPixels, pixelsEnd, pixels_.begin());
    std::fill(pixelsEnd - rowPixels, pixelsEnd, std::uint8_t{0});
  }
  touchRows(0, kTextWindowRows * kCellSize);
}

void Screen::drawGlyph(int row, int column, char ch) {
  const std::array<std::uint8_t, 8>& glyph = glyphRows(static_cast<unsigned char>(ch));
  const int left = (column - 1) * kCellSize;
  const int top = (row - 1) * kCellSize;
  const auto ink = static_cast<std::uint8_t>(textColour());
  for (int y = 0; y < kCellSize; ++y) {
    for (int x = 0; x < kCellSize; ++x) {
      const bool lit = (glyph[static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0;
      // Unlit pixels are written as 0, so a character replaces whatever was drawn in its cell
      // rather than lying over it.
      pixelAt(left + x, top + y) = lit ? ink : 0;
    }
  }
}

// ---------------------------------------------------------------- graphics

void Screen::requireGraphics() const {
  if (mode_ == kTextMode) {
    illegalFunctionCall();
  }
}

void Screen::drawLine(int x1, int y1, int x2, int y2, int colour) {
  requireGraphics();
  const int right = pixelWidth() - 1;
  // Each end is clamped on its own, which can change the slope: on a screen 320 wide, a line from
  // (0, 0) to (639, 100) is drawn to (319, 100).
  x1 = std::clamp(x1, 0, right);
  x2 = std::clamp(x2, 0, right);
  y1 = std::clamp(y1, 0, kHeight - 1);
  y2 = std::clamp(y2, 0, kHeight - 1);
  // Colours wrap to the bits a pixel has: colour 5 becomes 1 on the four-colour screen.
  const auto ink = static_cast<std::uint8_t>(colour & colourMask());
  // Taken now because y1 moves along the line in the loop, and touchRows needs the full span.
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    pixelAt(x1, y1) = ink;
    if (x1 == x2 && y1 == y2) {
      break;
    }
    // Integer line stepping: both tests use the error from before the step, so one pass may move
    // in x, in y or in both. From (0, 0) to (4, 2), dx is 4, dy is -2 and the error starts at 2,
    // giving (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
  touchRows(top, bottom + 1);
}

void Screen::drawBox(int x1, int y1, int x2, int y2, int colour) {
  requireGraphics();
  // The corners are drawn twice, which is harmless as lines set pixels instead of XORing them.
  drawLine(x1, y1, x2, y1, colour);
  drawLine(x1, y2, x2, y2, colour);
  drawLine(x1, y1, x1, y2, colour);
  drawLine(x2, y1, x2, y2, colour);
}

void Screen::fillBox(int x1, int y1, int x2, int y2, int colour) {
  requireGraphics();
  const int right = pixelWidth() - 1;
  // The corners may come in any order. A box wholly off one side collapses onto that edge: x from
  // 400 to 500 on a screen 320 wide fills column 319.
  const int left = std::clamp(std::min(x1, x2), 0, right);
  const int last = std::clamp(std::max(x1, x2), 0, right);
  const int top = std::clamp(std::min(y1, y2), 0, kHeight - 1);
  const int bottom = std::clamp(std::max(y1, y2), 0, kHeight - 1);
  const auto ink = static_cast<std::uint8_t>(colour & colourMask());
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= last; ++x) {
      pixelAt(x, y) = ink;
    }
  }
  touchRows(top, bottom + 1);
}

int Screen::readPixel(int x, int y) const {
  if (mode_ == kTextMode || x < 0 || y < 0 || x >= pixelWidth() || y >= kHeight) {
    return -1;
  }
  return pixels_[at(y * pixelWidth() + x)];
}

void Screen::getImage(int x1, int y1, int x2, int y2, SpriteImage& image) const {
  requireGraphics();
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  if (left < 0 || top < 0 || right >= pixelWidth() || bottom >= kHeight) {
    illegalFunctionCall();
  }
  const int bits = bitsPerPixel();
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  const int widthBits = width * bits;
  const auto rowBytes = static_cast<std::size_t>((widthBits + 7) / 8);
  std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int value = pixels_[at((top + y) * pixelWidth() + left + x)];
      const int bit = x * bits;
      std::uint8_t& byte = bytes[static_cast<std::size_t>(y) * rowBytes + bit / 8];
      // The byte starts at zero and pixel values never exceed their bits, so OR is enough to pack
      // them. At 2 bits, x = 1 is shifted left by 8 - 2 - 2 = 4.
      byte = static_cast<std::uint8_t>(byte | value << (8 - bits - bit % 8));
    }
  }
  // Rounds up to whole elements: 3 bytes of pixels take 2 elements after the two of the header,
  // and the high half of the last stays 0.
  image.elements.assign(2 + (bytes.size() + 1) / 2, 0);
  image.elements[0] = static_cast<std::int16_t>(widthBits);
  image.elements[1] = static_cast<std::int16_t>(height);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto element = static_cast<std::uint16_t>(image.elements[2 + i / 2]);
    element = static_cast<std::uint16_t>(i % 2 == 0 ? element | bytes[i] : element | bytes[i] << 8);
    image.elements[2 + i / 2] = static_cast<std::int16_t>(element);
  }
}

void Screen::putImageXor(int x, int y, const SpriteImage& image) {
  // Has to come first, as bitsPerPixel is 0 on the text screen and divides the width below.
  requireGraphics();
  if (image.elements.size() < 2) {
    illegalFunctionCall();
  }
  const int widthBits = image.elements[0];
  const int height = image.elements[1];
  if (widthBits < 0 || height < 0) {
    illegalFunctionCall();
  }
  const int bits = bitsPerPixel();
  // The width is stored in bits, so the current mode decides the pixel count: 10 bits are 5 pixels
  // on the graphics screen and 10 on the fine one.
  const int width = widthBits / bits;
  const auto rowBytes = static_cast<std::size_t>((widthBits + 7) / 8);
  const std::size_t byteCount = rowBytes * static_cast<std::size_t>(height);
  if (image.elements.size() < 2 + (byteCount + 1) / 2) {
    illegalFunctionCall();
  }
  // The tests of x and y alone matter for an empty image: with width 0, x = 320 would pass the sum
  // test, yet the address of the first pixel is still taken below.
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= kHeight || x + width > pixelWidth() ||
      y + height > kHeight) {
    illegalFunctionCall();
  }
  // Checked above: the whole image is there and lies on the screen.
  xorImageRows(&pixels_[at(y * pixelWidth() + x)], pixelWidth(), image, width, height, rowBytes,
               bits);
  touchRows(y, y + height);
}

// ---------------------------------------------------------------- inspection

std::vector<std::string> Screen::textRows() const {
  std::vector<std::string> rows;
  rows.reserve(kRows);
  for (int row = 0; row < kRows; ++row) {
    std::string text;
    text.reserve(static_cast<std::size_t>(columns_));
    for (int column = 0; column < columns_; ++column) {
      text += cells_[at(row * columns_ + column)].ch;
    }
    rows.push_back(std::move(text));
  }
  return rows;
}

void Screen::renderRgb(std::vector<std::uint8_t>& rgb) const {
  rgb.resize(static_cast<std::size_t>(pixelWidth()) * kHeight * 3);
  renderRgbRows(rgb, 0, kHeight);
}

void Screen::renderRgbRows(std::span<std::uint8_t> rgb, int first, int end, int left,
                           int right) const {
  const int width = pixelWidth();
  const auto rowBytes = static_cast<std::size_t>(width) * 3;
  if (rgb.size() < rowBytes * kHeight) {
    illegalFunctionCall();
  }
  first = std::clamp(first, 0, kHeight);
  // With `first` as the lower limit, a reversed range becomes empty instead of running backwards.
  end = std::clamp(end, first, kHeight);
  left = std::clamp(left, 0, width);
  right = std::clamp(right, left, width);
  auto put = [](std::uint8_t* out, const Rgb& colour) {
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
  };
  const Rgb* palette = mode_ == kGraphicsMode ? kGraphicsPalette.data() : kFinePalette.data();
  const int mask = colourMask();
  // On the text screen the range widens to whole cells: left 10 and right 20 give columns 1 and 2,
  // pixels 8 to 23.
  const int firstColumn = left / kCellSize;
  const int endColumn = (right + kCellSize - 1) / kCellSize;
  for (int y = first; y < end; ++y) {
    if (mode_ == kTextMode) {
      // A cell at a time: its glyph's row, lit in the foreground and dark in the background.
      std::uint8_t* out = &rgb[at(y) * rowBytes + at(firstColumn * kCellSize) * 3];
      const Cell* cell = &cells_[at((y / kCellSize) * columns_ + firstColumn)];
      for (int column = firstColumn; column < endColumn; ++column, ++cell) {
        const std::uint8_t bits = glyphRows(
            static_cast<unsigned char>(cell->ch))[static_cast<std::size_t>(y % kCellSize)];
        const Rgb& lit = kTextPalette[cell->foreground];
        const Rgb& dark = kTextPalette[cell->background];
        for (int x = 0; x < kCellSize; ++x, out += 3) {
          put(out, (bits >> (7 - x) & 1) != 0 ? lit : dark);
        }
      }
    } else {
      std::uint8_t* out = &rgb[at(y) * rowBytes + at(left) * 3];
      const std::uint8_t* pixel = &pixels_[at(y * width)];
      for (int x = left; x < right; ++x, out += 3) {
        put(out, palette[pixel[x] & mask]);
      }
    }
  }
}

}  // namespace vorlix
