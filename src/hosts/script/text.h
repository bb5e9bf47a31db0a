#pragma once

// The words and numbers of the runner's command line and scripts.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlix {

inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Splits off the first blank-separated word of `rest`.
inline std::string_view nextWord(std::string_view& rest) {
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

// A whole number of digits only, at most `limit`.
inline std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t limit) {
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

}  // namespace vorlix
