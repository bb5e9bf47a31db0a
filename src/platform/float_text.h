#pragma once

// Numbers to text and back where the standard library may lack the floating-point forms of
// std::to_chars and std::from_chars (the browser build's library does). Each call takes the
// library's own function when it has one, and the fallback below otherwise; the fallbacks are
// public so the tests can hold them against the library's functions.

#include <charconv>

namespace vorlix {

// The shortest fixed-notation text that reads back as `value` (ties: the one nearest to it),
// as std::to_chars(first, last, value, std::chars_format::fixed) writes it.
std::to_chars_result shortestFixed(char* first, char* last, float value);
// A decimal number, as std::from_chars(first, last, value) reads it: an optional minus, digits
// with an optional point, an optional exponent. A value too large or too small for a double is
// std::errc::result_out_of_range and leaves `value` as it was.
std::from_chars_result readDouble(const char* first, const char* last, double& value);

namespace fallback {
std::to_chars_result shortestFixed(char* first, char* last, float value);
// Reads decimal text only; "inf", "nan" and the like are std::errc::invalid_argument.
std::from_chars_result readDouble(const char* first, const char* last, double& value);
}  // namespace fallback

}  // namespace vorlix
