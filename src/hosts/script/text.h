#pragma once

// The words and numbers of the scripts and of the runner's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlix {

inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Without the blanks (and a carriage return) around it.
std::string_view trimmed(std::string_view s);

// Splits off the first blank-separated word of `rest`.
std::string_view nextWord(std::string_view& rest);

// A whole number of digits only, at most `limit`.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t limit);

// A time of day as HH:MM:SS, in seconds since midnight.
std::optional<int> clockSeconds(std::string_view text);

// Seconds since midnight as HH:MM:SS.
std::string clockText(int seconds);

// A byte's value as decimal, or hexadecimal after "0x".
std::optional<int> byteValue(std::string_view text);

// Text from outside (a script, a command line) as a message may show it, in quotes: bytes that
// are not printable written as \xHH, and anything beyond the first 40 characters cut to "...".
std::string shownText(std::string_view text);

}  // namespace vorlix
