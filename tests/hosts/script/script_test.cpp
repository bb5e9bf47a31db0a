#include "hosts/script/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace vorlix
