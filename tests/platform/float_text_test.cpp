/*
 * Checks the conversions between floating-point numbers and decimal text, first against tables of
 * known answers and then, where the standard library has the same conversions, against those.
 * Printing goes through fixedText, which turns the written range into a string; reading is judged
 * by error, stopping point and value together. In the library comparison both readers get the text
 * the library printed, so a wrong print cannot spoil the reading check.
 */
#include "platform/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <version>

namespace vorlix {
namespace {

// Copies the bit pattern instead of converting the number, so a test can name a float by its exact
// encoding: 0x3C000000 becomes 0.0078125, not 1006632960.
float floatOfBits(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string fixedText(float value) {
  // The written text has no terminating zero, so its end is taken from written.ptr.
  char buffer[128];
  const std::to_chars_result written =
      fallback::shortestFixed(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(written.ec, std::errc());
  return std::string(buffer, written.ptr);
}

// Known answers, so the fallback is checked where the library has no function to compare with.
TEST(FloatText, PrintsTheShortestFixedText) {
  // The text shows the stored float, not the literal. Above 2^24 floats are 2 apart, so 16777217
  // is stored as 16777216; near 123456789 they are 8 apart, which gives 123456792.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1250.0f, "1250"},
      {-5.0f, "-5"},
      {0.1f, "0.1"},
      {2.675f, "2.675"},
      {0.5f, "0.5"},
      {8388607.5f, "8388607.5"},
      {16777216.0f, "16777216"},
      {16777217.0f, "16777216"},
      {123456789.0f, "123456792"},
      {1e10f, "10000000000"},
      {1e30f, "1000000015047466219876688855040"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
      // Just above a power of two the gaps below are half as wide as above: the nearest text
      // with the fewest decimals does not read back, its neighbour above does.
      {floatOfBits(0x4F800001u), "4294967808"},
      {floatOfBits(0x3C000000u), "0.0078125"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixedText(c.value), c.text) << c.text;
    char buffer[128];
    const std::to_chars_result written = shortestFixed(buffer, buffer + sizeof buffer, c.value);
    EXPECT_EQ(std::string(buffer, written.ptr), c.text);
  }
  // 12345 needs five characters and the buffer has four: an error, not a shortened text.
  char small[4];
  EXPECT_EQ(fallback::shortestFixed(small, small + sizeof small, 12345.0f).ec,
            std::errc::value_too_large);
}

TEST(FloatText, ReadsDecimalNumbers) {
  // The field used counts the characters read: "-1.5e-3x" stops before the x, after 7. A number
  // out of range is still consumed whole, while text without a number consumes nothing.
  const struct {
    const char* text;
    std::errc ec;
    std::size_t used;
    double value;
  } cases[] = {
      {"1250", std::errc(), 4, 1250.0},
      {"-1.5e-3x", std::errc(), 7, -0.0015},
      {"1.e5", std::errc(), 4, 1e5},
      {".5", std::errc(), 2, 0.5},
      {"5.", std::errc(), 2, 5.0},
      {"1e", std::errc(), 1, 1.0},  // an exponent with no digits is not read
      {"1e+", std::errc(), 1, 1.0},
      {"00012", std::errc(), 5, 12.0},
      {"0e999999", std::errc(), 8, 0.0},
      {"4.9e-324", std::errc(), 8, 4.9406564584124654e-324},
      {"1e400", std::errc::result_out_of_range, 5, -7.0},
      {"1e-400", std::errc::result_out_of_range, 6, -7.0},
      {"-1e400", std::errc::result_out_of_range, 6, -7.0},
      {".", std::errc::invalid_argument, 0, -7.0},
      {"-", std::errc::invalid_argument, 0, -7.0},
      {"x1", std::errc::invalid_argument, 0, -7.0},
  };
  for (const auto& c : cases) {
    // No successful case yields -7, so finding it afterwards shows that a failed read left the
    // output alone.
    double value = -7.0;
    const char* last = c.text + std::strlen(c.text);
    const std::from_chars_result read = fallback::readDouble(c.text, last, value);
    EXPECT_EQ(read.ec, c.ec) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(read.ptr - c.text), c.used) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
#ifdef __cpp_lib_to_chars
    double real = -7.0;
    const std::from_chars_result library = std::from_chars(c.text, last, real);
    EXPECT_EQ(library.ec, c.ec) << c.text;
    EXPECT_EQ(library.ptr, read.ptr) << c.text;
    EXPECT_EQ(real, value) << c.text;
#endif
  }
}

#ifdef __cpp_lib_to_chars
// The fallbacks against the library's own functions: every power of two, whole numbers and
// halves around the points where a float stops holding them, the game's scores, and a large
// sample of every other float.
std::vector<float> floatsToCompare() {
  std::vector<float> values;
  // From the smallest subnormal float, 2^-149, to the largest power of two a float holds.
  for (int e = -149; e <= 127; ++e) {
    values.push_back(std::ldexp(1.0f, e));
  }
  for (int n = 0; n <= 2000; ++n) {
    values.push_back(static_cast<float>(n));
    values.push_back(static_cast<float>(n) + 0.5f);
    values.push_back(static_cast<float>(n * 5));
  }
  // From 2^22, 2^23 and 2^24 upwards floats are 0.5, 1 and 2 apart. Each range starts 2048 below
  // its point and crosses it in steps that stay exact on both sides.
  for (std::uint32_t n = 0; n < 4096; ++n) {
    values.push_back(static_cast<float>((1u << 23) - 2048u + n));
    values.push_back(static_cast<float>((1u << 22) - 2048u + n) + 0.5f);
    values.push_back(static_cast<float>((1u << 24) - 2048u + 2 * n));
  }
  // The fixed seed repeats the same sample in each run, so a mismatch can be found again.
  std::mt19937 random(20240607);
  for (int i = 0; i < 100000; ++i) {
    const float value = floatOfBits(static_cast<std::uint32_t>(random()));
    // Random bit patterns also hit infinities and NaN, which have no digits to compare.
    if (std::isfinite(value)) {
      values.push_back(value);
    }
    values.push_back(static_cast<float>(random() % 100000000u));
  }
  return values;
}

TEST(FloatText, FallbacksMatchTheLibrary) {
  int mismatches = 0;
  for (const float value : floatsToCompare()) {
    char want[128];
    const std::to_chars_result real =
        std::to_chars(want, want + sizeof want, value, std::chars_format::fixed);
    const std::string expected(want, real.ptr);
    const std::string got = fixedText(value);
    // The increment stands behind the comparison, so all mismatches are counted while at most ten,
    // printing and reading together, are reported.
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "printing " << expected << " gave " << got;
    }
    double wantRead = -7.0;
    double gotRead = -7.0;
    const std::from_chars_result realRead = std::from_chars(want, real.ptr, wantRead);
    const std::from_chars_result fallbackRead = fallback::readDouble(want, real.ptr, gotRead);
    if ((realRead.ec != fallbackRead.ec || realRead.ptr != fallbackRead.ptr ||
         wantRead != gotRead) &&
        ++mismatches <= 10) {
      ADD_FAILURE() << "reading " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
}  // namespace vorlix
