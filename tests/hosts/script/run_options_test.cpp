/*
 * Feeds argument lists to parseRunnerOptions and looks at which side of the returned variant comes
 * back: a filled RunnerOptions, or a string that says what was wrong. The parser is tried in two
 * modes, as a command line by default and, with false as second argument, as the options a script
 * carries, where fewer are allowed. The last test holds clockText and clockSeconds against each
 * other. The tests share no state, but some need /tmp to be a folder.
 */
#include "hosts/script/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/script/text.h"

namespace vorlix {
namespace {

TEST(RunnerOptions, ReadsEveryOptionAndRefusesBadOnes) {
  const auto parsed = parseRunnerOptions({"--clock", "23:59:58", "--tick-ms", "20", "--start-level",
                                          "7", "--model-byte", "0xFC", "--dir", "/tmp", "run.txt"});
  // The streamed message is evaluated only when the check fails, so the get of the string cannot
  // throw on a good parse.
  ASSERT_TRUE(std::holds_alternative<RunnerOptions>(parsed)) << std::get<std::string>(parsed);
  const RunnerOptions& o = std::get<RunnerOptions>(parsed);
  // 82800 + 3540 + 58 = 86398, one second short of the day's last.
  EXPECT_EQ(o.startSecondOfDay, 23 * 3600 + 59 * 60 + 58);
  EXPECT_EQ(o.tickMs, 20);
  EXPECT_EQ(o.startLevel, 7);
  EXPECT_EQ(o.modelByte, 0xFC);
  EXPECT_EQ(o.directory, "/tmp");
  EXPECT_EQ(o.scriptPath, "run.txt");
  EXPECT_EQ(std::get<RunnerOptions>(parseRunnerOptions({"--model-byte", "252", "s"})).modelByte,
            252);
  // A value after "=", as the windowed game takes it.
  const auto joined = parseRunnerOptions({"--dir=/tmp", "--tick-ms=20", "s"});
  ASSERT_TRUE(std::holds_alternative<RunnerOptions>(joined)) << std::get<std::string>(joined);
  EXPECT_EQ(std::get<RunnerOptions>(joined).directory, "/tmp");
  EXPECT_EQ(std::get<RunnerOptions>(joined).tickMs, 20);
  // Asking for the version needs no script path, though an empty argument list is refused below.
  EXPECT_TRUE(std::get<RunnerOptions>(parseRunnerOptions({"--version"})).version);
  // An unknown option is called so, whether or not a word follows it.
  for (const std::vector<std::string>& unknown :
       {std::vector<std::string>{"s", "--bogus"}, {"--bogus", "s"}, {"--bogus=1", "s"}}) {
    const auto refused = parseRunnerOptions(unknown);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    // The name is quoted without its value: "--bogus=1" must be reported as "--bogus" too.
    EXPECT_TRUE(std::get<std::string>(refused).starts_with("unknown option \"--bogus\""))
        << std::get<std::string>(refused);
  }

  // Apart from the first two lists, which have no script and one too many, each list names a
  // single script, so the refusal must come from the option beside it.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"a", "b"},
      {"--clock", "24:00:00", "s"},
      {"--clock", "1:00:00", "s"},
      {"--tick-ms", "0", "s"},
      {"--tick-ms", "-3", "s"},
      {"--start-level", "0", "s"},
      {"--model-byte", "256", "s"},
      {"--model-byte", "0x1G", "s"},
      {"--dir", "/no/such/directory", "s"},
      {"--dir", "/etc/hostname", "s"},
      {"--dir=", "s"},
      {"--tick-ms=x", "s"},
      {"--speed", "3", "s"},
      {"s", "--tick-ms"},
      {"-x", "s"},
  };
  for (const auto& args : bad) {
    // Only the refusal counts here; the wording is left open.
    EXPECT_TRUE(std::holds_alternative<std::string>(parseRunnerOptions(args)))
        << ::testing::PrintToString(args);
  }
}

TEST(RunnerOptions, AScriptsOwnOptionsNeverNameAFolder) {
  // Not even one that is there: a replay from someone else must not choose where files go.
  for (const auto& args : {std::vector<std::string>{"--clock", "14:02:07", "--dir", "/tmp"},
                           std::vector<std::string>{"--dir=/tmp"}}) {
    // The first test takes /tmp on a command line, so the refusal here comes from the mode and not
    // from the folder.
    const auto parsed = parseRunnerOptions(args, false);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find("--dir"), std::string::npos);
  }
  // In this mode the options stand alone: no script path is asked for.
  EXPECT_TRUE(std::holds_alternative<RunnerOptions>(
      parseRunnerOptions({"--clock", "14:02:07", "--tick-ms", "55"}, false)));
}

// What a script's options line may not hold is said as such, in one line: it is no command
// line, so no usage follows (the window's replay viewer shows the same message).
TEST(RunnerOptions, AScriptsOptionsLineSaysWhatMayNotStandThere) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : {
           Case{{"--help"},
                "\"--help\" may not stand in a script's options line (only --clock, --tick-ms, "
                "--start-level and --model-byte)"},
           Case{{"--version"},
                "\"--version\" may not stand in a script's options line (only --clock, "
                "--tick-ms, --start-level and --model-byte)"},
           Case{{"--tick-ms", "55", "--dir", "/tmp"},
                "\"--dir\" may not stand in a script's options line (only --clock, --tick-ms, "
                "--start-level and --model-byte)"},
           Case{{"--bogus=1"},
                "unknown option \"--bogus\" (only --clock, --tick-ms, --start-level and "
                "--model-byte may stand in a script's options line)"},
           Case{{"--tick-ms"}, "\"--tick-ms\" needs a value"},
           Case{{"run.txt"}, "not an option: \"run.txt\""},
           Case{{"--tick-ms", "0"},
                "--tick-ms needs a whole number of milliseconds from 1, not \"0\""},
       }) {
    const auto parsed = parseRunnerOptions(c.args, false);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.message;
    // Compared whole, so a usage text added after the message would fail.
    EXPECT_EQ(std::get<std::string>(parsed), c.message);
  }
}

TEST(ClockText, WritesWhatClockSecondsReads) {
  for (const int seconds : {0, 59, 3600, 12 * 3600 + 2 * 60 + 7, 24 * 3600 - 1}) {
    EXPECT_EQ(clockSeconds(clockText(seconds)), seconds) << clockText(seconds);
  }
  // The round trip alone would pass if both functions shared a mistake; 50527 seconds against a
  // fixed text rules that out.
  EXPECT_EQ(clockText(14 * 3600 + 2 * 60 + 7), "14:02:07");
}

}  // namespace
}  // namespace vorlix
