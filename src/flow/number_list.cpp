// The tables the program carries as text: the level table and the images, each a list of
// decimal numbers between commas.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game.h"

namespace vorlix {

std::vector<i16> readNumberList(std::string_view text) {
  std::vector<i16> numbers;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string item(text.substr(at, end - at));
    at = end + 1;
    if (item == "ZZZ") {
      break;
    }
    // The nearest 16-bit integer.
    const double value = std::round(std::stod(item));
    numbers.push_back(static_cast<i16>(std::clamp(value, -32768.0, 32767.0)));
  }
  return numbers;
}

}  // namespace vorlix
