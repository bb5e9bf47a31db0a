#include "runner/runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"

namespace vorlix {
namespace {

TEST(ParseScript, ReadsEveryActionAndSkipsCommentsAndBlankLines) {
  const auto parsed = parseScript(
      "# a comment\n"
      "\n"
      "0 png shots/first.png\r\n"
      "   # indented comment\n"
      "10 key Up Down Left Right Home End PgUp PgDn Ins Del\n"
      "10 key Enter Space Esc Backspace Tab F1 F10 KP0 KP9 a P 8 , #\n"
      "250 text Hi, you  \n"
      "250 text\n"
      "300 json state.json\n"
      "400 end");
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message;
  const std::vector<ScriptEvent>& e = std::get<Script>(parsed).events;
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].action, ScriptEvent::Action::Png);
  EXPECT_EQ(e[0].path, "shots/first.png");
  EXPECT_EQ(e[0].line, 3);
  const std::vector<Key> extended = {{0, 72}, {0, 80}, {0, 75}, {0, 77}, {0, 71},
                                     {0, 79}, {0, 73}, {0, 81}, {0, 82}, {0, 83}};
  EXPECT_EQ(e[1].keys, extended);
  const std::vector<Key> others = {{13, 0},  {' ', 0}, {27, 0},  {8, 0},   {9, 0},
                                   {0, 59},  {0, 68},  {'0', 0}, {'9', 0}, {'a', 0},
                                   {'P', 0}, {'8', 0}, {',', 0}, {'#', 0}};
  EXPECT_EQ(e[2].keys, others);
  EXPECT_EQ(e[3].timeMs, 250);
  EXPECT_EQ(e[3].keys, (std::vector<Key>{{'H', 0},
                                         {'i', 0},
                                         {',', 0},
                                         {' ', 0},
                                         {'y', 0},
                                         {'o', 0},
                                         {'u', 0},
                                         {' ', 0},
                                         {' ', 0}}));
  EXPECT_TRUE(e[4].keys.empty());
  EXPECT_EQ(e[5].action, ScriptEvent::Action::Json);
  EXPECT_EQ(e[6].action, ScriptEvent::Action::End);
  EXPECT_EQ(e[6].timeMs, 400);
}

TEST(ParseScript, NamesTheBadLineAndWhatIsWrong) {
  struct Case {
    const char* script;
    int line;
    const char* mentions;
  };
  const Case cases[] = {
      {"0 key Up\n100 key Foo\n", 2, "Foo"},
      {"0 key F11\n", 1, "F11"},
      {"0 key F0\n", 1, "F0"},
      {"0 key KP10\n", 1, "KP10"},
      {"0 key up\n", 1, "up"},
      {"0 key\n", 1, "key"},
      {"# c\n\n-5 key a\n", 3, "-5"},
      {"1.5 key a\n", 1, "1.5"},
      {"abc\n", 1, "abc"},
      {"500 key a\n400 key b\n", 2, "400"},
      {"0 png\n", 1, "png"},
      {"0 json   \n", 1, "json"},
      {"0 end now\n", 1, "end"},
      {"0 jump\n", 1, "jump"},
      {"0\n", 1, "action"},
      {"99999999999999999999 end\n", 1, "99999999999999999999"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseScript(c.script);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.script;
    const ScriptError& error = std::get<ScriptError>(parsed);
    EXPECT_EQ(error.line, c.line) << c.script;
    EXPECT_NE(error.message.find("line " + std::to_string(c.line)), std::string::npos)
        << error.message;
    EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
  }
}

TEST(RunnerOptions, ReadsEveryOptionAndRefusesBadOnes) {
  const auto parsed = parseRunnerOptions({"--clock", "23:59:58", "--tick-ms", "20", "--start-level",
                                          "7", "--model-byte", "0xFC", "--dir", "/tmp", "run.txt"});
  ASSERT_TRUE(std::holds_alternative<RunnerOptions>(parsed)) << std::get<std::string>(parsed);
  const RunnerOptions& o = std::get<RunnerOptions>(parsed);
  EXPECT_EQ(o.startSecondOfDay, 23 * 3600 + 59 * 60 + 58);
  EXPECT_EQ(o.tickMs, 20);
  EXPECT_EQ(o.startLevel, 7);
  EXPECT_EQ(o.modelByte, 0xFC);
  EXPECT_EQ(o.directory, "/tmp");
  EXPECT_EQ(o.scriptPath, "run.txt");
  EXPECT_EQ(std::get<RunnerOptions>(parseRunnerOptions({"--model-byte", "252", "s"})).modelByte,
            252);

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
      {"--speed", "3", "s"},
      {"s", "--tick-ms"},
      {"-x", "s"},
  };
  for (const auto& args : bad) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parseRunnerOptions(args)))
        << ::testing::PrintToString(args);
  }
}

TEST(StateJson, HoldsEveryFieldInItsOrder) {
  HeadlessHost host;
  Platform p(host);
  Game g(p);
  g.board.geometry.boxesAcross = 3;
  g.board.geometry.boxesDown = 2;
  g.board.ledger.at(2, 1) = -1;
  g.board.ledger.at(0, 0) = 48;
  g.flow.score = 1250;
  g.actors.lastKey = std::string("\0M", 2);
  g.frontEnd.highScores.rows[0] = {"ABC", 1250, 4};
  p.playMusic("MBC16");
  host.advanceTo(1'500'000);
  p.playTone(37, 35);

  const nlohmann::ordered_json j = stateJson(g);
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) {
    keys.push_back(key);
  }
  const std::vector<std::string> expected = {
      "timeMs",         "ticks",           "screenMode",      "textColumns",   "textRows",
      "level",          "livesLeft",       "score",           "lastLifeMark",  "boxesLeft",
      "playerX",        "playerY",         "playerDirection", "lastKey",       "seekerX",
      "seekerY",        "seekerDirection", "playerStep",      "seekerStep",    "gapTime",
      "bonusLitTime",   "pointsPerLife",   "boxWidth",        "boxHeight",     "boxesAcross",
      "boxesDown",      "boardLeft",       "boardTop",        "boardRight",    "boardBottom",
      "ledger",         "gapSecondsLeft",  "gapFromX",        "gapFromY",      "gapToX",
      "gapToY",         "bonusRow",        "bonusColumn",     "bonusWaitLeft", "bonusLitLeft",
      "playerInitials", "playerSlot",      "highScores",      "soundMode",     "sounds"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["timeMs"], 1500);
  EXPECT_EQ(j["ledger"].dump(), "[[48,0,0],[0,0,-1]]");
  EXPECT_EQ(j["lastKey"].dump(), "\"\\u0000M\"");
  EXPECT_EQ(j["highScores"][0].dump(), R"({"initials":"ABC","score":1250.0,"level":4})");
  EXPECT_EQ(j["highScores"].size(), 10u);
  EXPECT_EQ(j["soundMode"], "background");
  // The tone of the note and the catch tone queued behind it; only started tones count.
  EXPECT_EQ(j["sounds"].dump(), R"([{"startMs":0.0,"frequency":1047,"durationMs":109.375},)"
                                R"({"startMs":1500.0,"frequency":37,"durationMs":1923.077}])");
}

TEST(StateJson, LeavesOutTonesStillWaitingInTheQueue) {
  HeadlessHost host;
  Platform p(host);
  Game g(p);
  p.playMusic("MB");
  p.playTone(500, 18.2);  // one second
  p.playTone(600, 1);
  EXPECT_EQ(stateJson(g)["sounds"].size(), 1u);
  host.advanceTo(1'000'000);
  EXPECT_EQ(stateJson(g)["sounds"].size(), 2u);
}

}  // namespace
}  // namespace vorlix
