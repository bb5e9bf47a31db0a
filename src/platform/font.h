#pragma once

#include <array>
#include <cstdint>

namespace vorlix {

// The game's 8x8 character font: eight rows from the top, bit 7 the leftmost pixel. The printable
// characters 32..126 have glyphs; any other byte shows as a small box (the zero byte as a blank).
const std::array<std::uint8_t, 8>& glyphRows(unsigned char ch);

}  // namespace vorlix
