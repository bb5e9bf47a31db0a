#pragma once

// A fresh game on the headless backend in a directory of its own, with helpers to type keys,
// to read the screen cell by cell and to handle VORLIX.HS.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace vorlix::testing {

// Text colours as the display shows them, by palette number.
inline std::uint32_t textRgb(int colour) {
  static constexpr std::array<std::uint32_t, 16> kPalette = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kPalette.at(static_cast<std::size_t>(colour));
}

inline Key charKey(char ch) {
  return Key{ch, 0};
}
inline Key extendedKey(std::uint8_t scanCode) {
  return Key{0, scanCode};
}
inline const Key kEnter{'\r', 0};

class FrontEndTest : public ::testing::Test {
 protected:
  FrontEndTest() { restart(); }
  // A fresh program in the same directory: a new clock, keyboard, speaker and state.
  void restart() {
    game.reset();
    platform.reset();
    host = HeadlessHost();
    platform = std::make_unique<Platform>(host, dir.string());
    game = std::make_unique<Game>(*platform);
    game->constants.hiScoreFileName = "VORLIX.HS";
    game->constants.fieldBottom = 192;
  }
  // The number of beeps sounded so far.
  int beeps() const {
    int count = 0;
    for (const Tone& tone : platform->toneLog()) {
      count += tone.frequency == 800 ? 1 : 0;
    }
    return count;
  }

  Game& g() { return *game; }
  Platform& p() { return *platform; }
  Screen& screen() { return platform->screen(); }
  FrontEndState& fe() { return game->frontEnd; }
  HighScoreEntry& row(int i) { return fe().highScores.rows.at(static_cast<std::size_t>(i)); }

  std::filesystem::path hsPath() const { return dir / "VORLIX.HS"; }
  void writeHs(const std::string& bytes) const {
    std::ofstream out(hsPath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string readHs() const { return fileBytes(hsPath()); }
  // Every entry of the game's directory, to see that no temporary file is left behind.
  std::set<std::string> dirEntries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Key presses arriving at `atMs` virtual milliseconds.
  void keysAt(std::int64_t atMs, std::vector<Key> keys) {
    host.scheduleKeys(atMs * 1000, std::move(keys));
  }
  void textAt(std::int64_t atMs, const std::string& text, bool enter = true) {
    std::vector<Key> keys;
    for (char ch : text) {
      keys.push_back(charKey(ch));
    }
    if (enter) {
      keys.push_back(kEnter);
    }
    keysAt(atMs, keys);
  }

  void setRows(std::vector<HighScoreEntry> rows) {
    for (std::size_t i = 0; i < 10; ++i) {
      fe().highScores.rows[i] = i < rows.size() ? rows[i] : HighScoreEntry{};
    }
  }

  std::string textRow(int row) const { return platform->screen().textRows().at(row - 1); }
  // The colours that show in a text cell of a rendered picture: the background alone for a
  // blank, the background and the character's colour otherwise.
  std::set<std::uint32_t> cellColours(const std::vector<std::uint8_t>& rgb, int row,
                                      int column) const {
    const int width = platform->screen().pixelWidth();
    std::set<std::uint32_t> colours;
    for (int y = (row - 1) * 8; y < row * 8; ++y) {
      for (int x = (column - 1) * 8; x < column * 8; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        colours.insert(static_cast<std::uint32_t>(rgb[at] << 16 | rgb[at + 1] << 8 | rgb[at + 2]));
      }
    }
    return colours;
  }
  std::set<std::uint32_t> cellColours(int row, int column) const {
    std::vector<std::uint8_t> rgb;
    platform->screen().renderRgb(rgb);
    return cellColours(rgb, row, column);
  }
  // Checks the cells of `row` from `first` to `last` against the colours (foreground,
  // background) of the text printed there.
  void expectColours(int row, int first, int last, int foreground, int background) const {
    std::vector<std::uint8_t> rgb;
    platform->screen().renderRgb(rgb);
    const std::string text = textRow(row);
    for (int column = first; column <= last; ++column) {
      const char ch = text.at(static_cast<std::size_t>(column - 1));
      const std::set<std::uint32_t> expected =
          ch == ' ' ? std::set<std::uint32_t>{textRgb(background)}
                    : std::set<std::uint32_t>{textRgb(foreground), textRgb(background)};
      EXPECT_EQ(cellColours(rgb, row, column), expected)
          << "row " << row << " column " << column << " '" << ch << "'";
    }
  }

  ScratchDirectory scratch{"vorlix-fe"};
  std::filesystem::path dir{scratch.path()};
  HeadlessHost host;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Game> game;
};

}  // namespace vorlix::testing
