// Formatted printing with any format and any numbers and strings. No crash, no hang, an output
// of sensible length, and numbers through a format of digit positions alone come out as their
// decimal text, right-aligned or whole after a "%". (Numbers print at single precision, as the
// game's scores are kept; up to seven digits that is exact.)

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/print_using.h"

namespace {

// The input: one byte of item count, the format up to a zero byte, then the items; each item
// is a kind byte (even: a number, odd: a string) and its bytes.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

double numberFrom(Reader& in) {
  const std::uint8_t kind = in.byte();
  if (kind % 4 == 0) {  // any bit pattern, infinities and NaNs included
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      bits = (bits << 8) | in.byte();
    }
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A whole number or a few decimals, of the sizes a game shows.
  std::int32_t n = 0;
  for (int i = 0; i < 4; ++i) {
    n = static_cast<std::int32_t>((static_cast<std::uint32_t>(n) << 8) | in.byte());
  }
  return kind % 4 == 1 ? static_cast<double>(n)
                       : static_cast<double>(n) / (kind % 4 == 2 ? 100.0 : 8.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const int count = in.byte() % 8;
  std::string format;
  while (in.more()) {
    const std::uint8_t c = in.byte();
    if (c == 0) {
      break;
    }
    format.push_back(static_cast<char>(c));
  }
  std::vector<vorlix::PrintItem> items;
  std::size_t textLength = 0;
  bool allWhole = true;
  for (int i = 0; i < count; ++i) {
    if (in.byte() % 2 == 0) {
      const double d = numberFrom(in);
      allWhole = allWhole && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e7;
      items.emplace_back(d);
    } else {
      std::string s;
      const int length = in.byte() % 32;
      for (int k = 0; k < length; ++k) {
        s.push_back(static_cast<char>(in.byte()));
      }
      textLength += s.size();
      allWhole = false;
      items.emplace_back(std::move(s));
    }
  }

  std::string out;
  try {
    out = vorlix::formatUsing(format, items);
  } catch (const vorlix::RuntimeError&) {
    return 0;  // a format without a field, or an item of the wrong kind
  }
  // Every item prints once through the format, which starts again for items left over; a
  // number prints in at most a few hundred characters (the longest double written whole).
  const std::size_t limit = (items.size() + 1) * (format.size() + 400) + textLength;
  if (out.size() > limit) {
    std::abort();
  }

  // "###" and the like: each whole number right-aligned in the field, or whole after "%".
  const bool digitsOnly = !format.empty() && format.find_first_not_of('#') == std::string::npos;
  if (digitsOnly && allWhole && !items.empty()) {
    std::string expected;
    for (const vorlix::PrintItem& item : items) {
      const std::string text = std::to_string(static_cast<long long>(std::get<double>(item)));
      expected += text.size() <= format.size()
                      ? std::string(format.size() - text.size(), ' ') + text
                      : "%" + text;
    }
    if (out != expected) {
      std::abort();
    }
  }
  return 0;
}
