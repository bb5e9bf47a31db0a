#include "platform/print_using.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"

namespace vorlix {
namespace {

struct UsingCase {
  std::string format;
  std::vector<PrintItem> items;
  std::string expected;
};

class FormatUsing : public ::testing::TestWithParam<UsingCase> {};

TEST_P(FormatUsing, GivesTheGamesText) {
  const UsingCase& c = GetParam();
  EXPECT_EQ(formatUsing(c.format, c.items), c.expected) << "format \"" << c.format << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatUsing,
    ::testing::Values(
        // The status line.
        UsingCase{"Score[######]", {1250.0}, "Score[  1250]"},
        UsingCase{"Score[######]", {-5.0}, "Score[    -5]"},
        UsingCase{"Score[######]", {0.0}, "Score[     0]"},
        UsingCase{"Lives[#]", {2.0}, "Lives[2]"}, UsingCase{"Level[##]", {3.0}, "Level[ 3]"},
        // Too wide for the field: the whole number after a percent sign.
        UsingCase{"Lives[#]", {12.0}, "Lives[%12]"}, UsingCase{"######", {1000000.0}, "%1000000"},
        UsingCase{"######", {999999.0}, "999999"}, UsingCase{"Level[##]", {100.0}, "Level[%100]"},
        UsingCase{"#", {-1.0}, "%-1"},  // the minus sign needs a digit position too
        // The menu's score line: a point with no decimals.
        UsingCase{"Score: ######.             Level: ##",
                  {0.0, 0.0},
                  "Score:      0.             Level:  0"},
        UsingCase{"######.", {1250.0}, "  1250."},
        // The high-score rows.
        UsingCase{
            "\\ \\    ######    ##", {std::string("ABC"), 1250.0, 4.0}, "ABC      1250     4"},
        UsingCase{"\\ \\    ######    ##", {std::string("AB"), -1.0, 0.0}, "AB         -1     0"},
        UsingCase{"\\ \\", {std::string("ABCDE")}, "ABC"},
        UsingCase{"\\\\", {std::string("")}, "  "},
        // Decimals, rounded halves away from zero.
        UsingCase{"##.##", {3.14159}, " 3.14"}, UsingCase{"##.#", {2.25}, " 2.3"},
        UsingCase{"##.#", {-2.25}, "-2.3"}, UsingCase{"##", {2.5}, " 3"},
        UsingCase{"##", {-2.5}, "-3"}, UsingCase{"##", {-0.4}, " 0"},
        UsingCase{"#.##", {9.999}, "%10.00"}, UsingCase{".##", {0.5}, ".50"},
        UsingCase{"#.#", {-0.5}, "-.5"},
        // Numbers print as single precision holds them, by their shortest decimal digits.
        UsingCase{"#.##########", {0.1}, "0.1000000000"}, UsingCase{"#.##", {2.675}, "2.68"},
        UsingCase{"#.##", {-1.005}, "%-1.01"}, UsingCase{"##########", {16777217.0}, "  16777216"},
        // The other string fields, the literal marker and plain text.
        UsingCase{"[!]", {std::string("xyz")}, "[x]"}, UsingCase{"[!]", {std::string("")}, "[ ]"},
        UsingCase{"<&>", {std::string("whole")}, "<whole>"}, UsingCase{"_#=#", {7.0}, "#=7"},
        UsingCase{"a\\b #", {1.0}, "a\\b 1"},  // a backslash with no partner is text
        UsingCase{"#_", {1.0}, "1_"},
        // Items left over start the format again; running out stops at the next field.
        UsingCase{"Lives[#]", {1.0, 2.0}, "Lives[1]Lives[2]"}, UsingCase{"a#b#c", {1.0}, "a1b"},
        UsingCase{"[#]", {}, "["}));

TEST(FormatUsingErrors, AFormatWithoutAFieldIsAnIllegalFunctionCall) {
  const std::vector<PrintItem> items{1.0};
  for (const char* format : {"", "plain", "_#_!", "\\ no end", "."}) {
    try {
      formatUsing(format, items);
      ADD_FAILURE() << "no error for \"" << format << "\"";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Illegal function call") << format;
    }
  }
}

TEST(FormatUsingErrors, AnItemOfTheWrongKindIsATypeMismatch) {
  const std::vector<std::pair<std::string, PrintItem>> cases{
      {"###", std::string("12")}, {"!", 1.0}, {"&", 1.0}, {"\\ \\", 1.0}};
  for (const auto& [format, item] : cases) {
    const std::vector<PrintItem> items{item};
    try {
      formatUsing(format, items);
      ADD_FAILURE() << "no error for \"" << format << "\"";
    } catch (const RuntimeError& e) {
      EXPECT_STREQ(e.what(), "Type mismatch") << format;
    }
  }
}

TEST(FormatUsingRobustness, ExtremeNumbersAndWideFieldsDoNotBreakIt) {
  const std::vector<PrintItem> items{3.4e38, -3.4e38, 1e300, -1e300, 1e-45, 0.0};
  EXPECT_EQ(formatUsing("#", items).substr(0, 2), "%3");
  const std::string wide = formatUsing(std::string(300, '#') + "." + std::string(300, '#'), items);
  EXPECT_EQ(wide.size(), 6u * 601u);
  EXPECT_EQ(formatUsing("##", std::vector<PrintItem>{99.5}), "%100");
}

}  // namespace
}  // namespace vorlix
