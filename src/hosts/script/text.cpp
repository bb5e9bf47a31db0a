/*
 * Cuts text into words and turns them into numbers, refusing with nullopt whatever does not fit
 * entirely, and writes times and quoted text back out. Clock times and decimal bytes both rest on
 * wholeNumber for their digit and limit checks; hexadecimal bytes take their own path. The trimmed
 * text and the words are views into the caller's characters, which must outlive them.
 */
#include "hosts/script/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace vorlix {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Leaves `rest` at the blank after the word, which the next call skips; an empty word means
// nothing was left.
std::string_view nextWord(std::string_view& rest) {
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < rest.size() && !isBlank(rest[n])) {
    ++n;
  }
  const std::string_view word = rest.substr(0, n);
  rest.remove_prefix(n);
  return word;
}

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t limit) {
  // Eighteen digits, leading zeros included, fit in 64 bits, so the sum below cannot overflow
  // before it meets `limit`.
  if (text.empty() || text.size() > 18) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value > limit) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> clockSeconds(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
    return std::nullopt;
  }
  const auto h = wholeNumber(text.substr(0, 2), 23);
  const auto m = wholeNumber(text.substr(3, 2), 59);
  const auto s = wholeNumber(text.substr(6, 2), 59);
  if (!h || !m || !s) {
    return std::nullopt;
  }
  // "01:02:03" gives 3600 + 120 + 3 = 3723.
  return static_cast<int>(*h * 3600 + *m * 60 + *s);
}

std::string clockText(int seconds) {
  char text[16];
  // Hours wrap at midnight: 90000 seconds are 25 hours, written "01:00:00".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::optional<int> byteValue(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    // Hexadecimal digits only: from_chars would take a sign after the "0x".
    if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
      return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size() || value > 255) {
      return std::nullopt;
    }
    return value;
  }
  // A bare "0x" also ends up here and is refused for its "x".
  const auto value = wholeNumber(text, 255);
  if (!value) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

std::string shownText(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kShown) {
    out += "...";
  }
  return out + "\"";
}

}  // namespace vorlix
