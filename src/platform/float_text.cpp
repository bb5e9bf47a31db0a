#include "platform/float_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <version>

namespace vorlix {

#ifdef __cpp_lib_to_chars
std::to_chars_result shortestFixed(char* first, char* last, float value) {
  return std::to_chars(first, last, value, std::chars_format::fixed);
}

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result shortestFixed(char* first, char* last, float value) {
  return fallback::shortestFixed(first, last, value);
}

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
  return fallback::readDouble(first, last, value);
}
#endif

namespace fallback {

namespace {

// The largest number of decimals a float can need: its smallest value has 45 after the point.
constexpr int kMostDecimals = 45;

// `digits` (a plain number, no sign) one unit larger or smaller in its last place. A number
// that would go below zero stays as it is.
std::string stepLastPlace(const std::string& number, bool up) {
  std::string digits = number;
  std::size_t i = digits.size();
  while (i > 0) {
    --i;
    char& c = digits[i];
    if (c == '.') {
      continue;
    }
    if (up && c != '9') {
      ++c;
      return digits;
    }
    if (!up && c != '0') {
      --c;
      return digits;
    }
    c = up ? '0' : '9';
  }
  return up ? "1" + digits : number;
}

bool readsBackAs(const std::string& text, float value) {
  return std::strtof(text.c_str(), nullptr) == value;
}

}  // namespace

std::to_chars_result shortestFixed(char* first, char* last, float value) {
  std::string text;
  if (std::isnan(value) || std::isinf(value)) {
    text = std::isnan(value) ? "nan" : "inf";
  } else {
    const float magnitude = std::fabs(value);
    // The fewest decimals that read back; the printed number nearest to the value is tried
    // first, then its neighbour on the value's other side, which can be the only one that
    // reads back where the gaps between floats change size (just above a power of two). A
    // whole number needs no decimals and prints in full, exactly.
    // Below 1 the first digit that counts stands some places after the point; no fewer
    // decimals than that can read back.
    int fewest = 0;
    if (magnitude > 0 && magnitude < 1) {
      fewest = std::max(0, static_cast<int>(-std::floor(std::log10(magnitude))) - 1);
    }
    for (int decimals = fewest; decimals <= kMostDecimals && text.empty(); ++decimals) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(magnitude));
      std::string nearest = buffer;
      if (readsBackAs(nearest, magnitude)) {
        text = nearest;
        break;
      }
      const bool below = std::strtod(nearest.c_str(), nullptr) < static_cast<double>(magnitude);
      std::string other = stepLastPlace(nearest, below);
      if (other != nearest && readsBackAs(other, magnitude)) {
        text = other;
      }
    }
    if (std::signbit(value)) {
      text.insert(text.begin(), '-');
    }
  }
  if (static_cast<std::size_t>(last - first) < text.size()) {
    return {last, std::errc::value_too_large};
  }
  std::copy(text.begin(), text.end(), first);
  return {first + text.size(), std::errc()};
}

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
  // How far the decimal number reaches: sign, digits and point, exponent.
  const char* at = first;
  if (at != last && *at == '-') {
    ++at;
  }
  int digits = 0;
  bool nonZero = false;
  auto takeDigits = [&](bool mantissa) {
    int count = 0;
    while (at != last && *at >= '0' && *at <= '9') {
      if (mantissa && *at != '0') {
        nonZero = true;
      }
      ++at, ++count;
    }
    return count;
  };
  digits += takeDigits(true);
  if (at != last && *at == '.') {
    ++at;
    digits += takeDigits(true);
  }
  if (digits == 0) {
    return {first, std::errc::invalid_argument};
  }
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) {
      ++exponent;
    }
    if (exponent != last && *exponent >= '0' && *exponent <= '9') {
      at = exponent;
      takeDigits(false);
    }
  }
  const std::string text(first, at);
  const double read = std::strtod(text.c_str(), nullptr);
  if (std::isinf(read) || (read == 0 && nonZero)) {
    return {at, std::errc::result_out_of_range};
  }
  value = read;
  return {at, std::errc()};
}

}  // namespace fallback

}  // namespace vorlix
