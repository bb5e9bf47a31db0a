#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "hosts/script/run_options.h"

namespace vorlix {
namespace {

// Found by fuzzing the command line: a sign behind "0x" slipped through as a negative model
// byte instead of being refused as a bad option.
TEST(RunnerOptionsFuzzRegression, AModelByteWithASignIsRefused) {
  for (const char* value : {"0x-C59", "0x-1", "0x+FC", "-1", "+252"}) {
    const std::vector<std::string> args = {"--model-byte", value, "s"};
    const auto parsed = parseRunnerOptions(args);
    EXPECT_TRUE(std::holds_alternative<std::string>(parsed))
        << value << " gave " << std::get<RunnerOptions>(parsed).modelByte.value_or(-1);
  }
}

}  // namespace
}  // namespace vorlix
