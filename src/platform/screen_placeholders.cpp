/*
 * Defines Screen's public methods with empty bodies and fixed answers, so calls compile and link
 * but draw nothing. The constructor alone sets up state, sizing the stores for 80 columns and 640
 * x 200 pixels. These definitions share their signatures with those in screen.cpp, so one program
 * can link only one set.
 */
#include "platform/screen.h"

namespace vorlix {

// not yet built: the whole screen
Screen::Screen() : cells_(kRows * 80), pixels_(640 * kHeight, 0) {}
void Screen::setScreenMode(int, int, int) {}
void Screen::setWidth(int) {}
void Screen::setColour(int, int) {}
void Screen::clearScreen() {}
void Screen::hideFunctionKeyLine() {}
void Screen::locate(int, int) {}
void Screen::printText(std::string_view, bool) {}
void Screen::printUsing(std::string_view, std::span<const PrintItem>, bool) {}
void Screen::drawLine(int, int, int, int, int) {}
void Screen::drawBox(int, int, int, int, int) {}
void Screen::fillBox(int, int, int, int, int) {}
// Gives 0 for every position, even off the screen.
int Screen::readPixel(int, int) const { return 0; }
void Screen::getImage(int, int, int, int, SpriteImage&) const {}
void Screen::putImageXor(int, int, const SpriteImage&) {}
int Screen::pixelWidth() const { return 320; }
int Screen::bitsPerPixel() const { return 2; }
std::vector<std::string> Screen::textRows() const { return {}; }
void Screen::renderRgb(std::vector<std::uint8_t>&) const {}

}  // namespace vorlix
