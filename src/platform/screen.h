#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlix {

// A packed image: element 0 the width in bits (pixels x bits per pixel), element 1 the height,
// then the pixel bytes row after row, two per element, the first byte in the low half. Rows
// take (widthBits + 7) / 8 bytes and are not aligned to elements; the leftmost pixel of a byte
// sits in its highest bits.
struct SpriteImage {
  std::vector<std::int16_t> elements;
};

// The value of pixel (x, y) of a packed image of `bitsPerPixel` bits a pixel; 0 for a pixel
// the image's elements do not reach.
int imagePixel(const SpriteImage& image, int x, int y, int bitsPerPixel);

// The colours the player sees.
struct Rgb {
  std::uint8_t r, g, b;
};
inline constexpr std::array<Rgb, 16> kTextPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};
// The graphics screen: black, cyan, red, white.
inline constexpr std::array<Rgb, 4> kGraphicsPalette = {{
    {0x00, 0x00, 0x00},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0xFF, 0xFF},
}};
inline constexpr std::array<Rgb, 2> kFinePalette = {{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}}};

// One item of a formatted print: a number or a string.
using PrintItem = std::variant<double, std::string>;

// The display: the text screen (40 or 80 columns, 16 colours), the graphics screen (320x200,
// four colours) and the fine graphics screen (640x200, two colours), all with 25 rows of 8x8
// character cells. Rows and columns count from 1, pixels from (0, 0) at the top left.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kHeight = 200;
  // The screen modes: text (40 or 80 columns), graphics (320x200, four colours) and fine
  // graphics (640x200, two colours).
  static constexpr int kTextMode = 0;
  static constexpr int kGraphicsMode = 1;
  static constexpr int kFineGraphicsMode = 2;

  Screen();

  // (1, 1): graphics; (2): fine graphics; (0): text, colour switch as last set; (0, 0, 0): text
  // with the colour switch off. colourSwitch < 0 means "not named". A real change of mode
  // clears the screen.
  void setScreenMode(int mode, int colourSwitch = -1, int page = 0);
  void setWidth(int columns);                      // 40 or 80
  void setColour(int foreground, int background);  // text screen
  void clearScreen();
  void hideFunctionKeyLine();
  void locate(int row, int column);
  // Prints the text at the cursor; a new line follows when `newLine` (the statement does not
  // end with ";"). Printing on row 25 without a new line never scrolls.
  void printText(std::string_view text, bool newLine);
  void printUsing(std::string_view format, std::span<const PrintItem> items, bool newLine);

  // End points included; points off the screen are moved to its nearest edge.
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void drawBox(int x1, int y1, int x2, int y2, int colour);
  void fillBox(int x1, int y1, int x2, int y2, int colour);
  int readPixel(int x, int y) const;  // -1 off the screen
  // The rectangle must lie wholly on the screen, else "Illegal function call".
  void getImage(int x1, int y1, int x2, int y2, SpriteImage& image) const;
  void putImageXor(int x, int y, const SpriteImage& image);

  // --- inspection, for the backends and the runner ---
  int mode() const { return mode_; }
  int textColumns() const { return columns_; }
  int pixelWidth() const;    // 320 or 640
  int bitsPerPixel() const;  // 2 (graphics), 1 (fine graphics), 0 (text)
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // 25 strings of textColumns() characters: the character last printed in every cell since the
  // screen was last cleared, a blank where none was.
  std::vector<std::string> textRows() const;
  // The picture as the player sees it, pixelWidth() x 200, as 24-bit RGB, row after row.
  void renderRgb(std::vector<std::uint8_t>& rgb) const;
  // The same for the pixel rows first..end-1 alone (and of them the pixels left..right-1, or
  // on the text screen the cells that hold them), into `rgb`, which already holds a whole
  // picture of pixelWidth() x 200; the other pixels are left as they are.
  void renderRgbRows(std::span<std::uint8_t> rgb, int first, int end, int left = 0,
                     int right = 640) const;
  // Rises with every change of what the screen shows.
  std::uint64_t version() const { return version_; }
  // The version() of the last change that reached pixel row y (0..199): the rows a picture
  // taken at version v lacks are those whose rowVersion is above v. A change of mode or width
  // reaches every row.
  std::uint64_t rowVersion(int y) const { return rowVersions_[static_cast<std::size_t>(y)]; }
  // Pixel values (0..3) of the graphics screens, pixelWidth() x 200, one byte a pixel.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  struct Cell {
    char ch = ' ';
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
  };
  void putCharacter(char ch);
  void newLine();
  void scrollUp();
  void drawGlyph(int row, int column, char ch);
  void resetCells();
  void requireGraphics() const;
  int colourMask() const { return mode_ == kGraphicsMode ? 3 : 1; }
  int textColour() const {
    return mode_ == kGraphicsMode ? 3 : 1;
  }  // of text on the graphics screens
  Cell& cellAt(int row, int column);
  std::uint8_t& pixelAt(int x, int y);
  // A change that reaches the pixel rows first..end-1.
  void touchRows(int first, int end);

  int mode_ = 0;
  int colourSwitch_ = 0;
  int columns_ = 80;
  int foreground_ = 7;
  int background_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool functionKeyLineHidden_ = false;
  std::vector<Cell> cells_;           // kRows x columns_: the text screen, and on every screen
                                      // the character last printed in each cell
  std::vector<std::uint8_t> pixels_;  // pixelWidth() x kHeight
  std::uint64_t version_ = 0;
  std::array<std::uint64_t, kHeight> rowVersions_{};
};

}  // namespace vorlix
