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
  // KP0 and KP9 become plain digits, F1 and F10 the scan codes 59 and 68, and a # after the action
  // is a key, not the start of a comment.
  const std::vector<Key> others = {{13, 0},  {' ', 0}, {27, 0},  {8, 0},   {9, 0},
                                   {0, 59},  {0, 68},  {'0', 0}, {'9', 0}, {'a', 0},
                                   {'P', 0}, {'8', 0}, {',', 0}, {'#', 0}};
  EXPECT_EQ(e[2].keys, others);
  EXPECT_EQ(e[3].timeMs, 250);
  // The two spaces at the end of the text line are typed as well, which makes nine keys.
  EXPECT_EQ(e[3].keys, (std::vector<Key>{{'H', 0},
                                         {'i', 0},
                                         {',', 0},
                                         {' ', 0},
                                         {'y', 0},
                                         {'o', 0},
                                         {'u', 0},
                                         {' ', 0},
                                         {' ', 0}}));
  // A text action with nothing behind it is an event without keys, while a key action without
  // names is an error.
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
  // Each row gives a script, the line the error must name and words its message must contain. A
  // time may equal the one before but not be smaller (400 after 500), and a number with too many
  // digits is refused.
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
      {"0 key a\n0 scores 1A\n", 2, "only stand at time 0"},
      {"5 scores 1A\n", 1, "only stand at time 0"},
      {"0 scores -\n0 scores -\n", 2, "only stand at time 0"},
      {"0 scores 1A2\n", 1, "two hexadecimal digits"},
      {"0 scores 1G\n", 1, "\"1G\""},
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

// A last line with no line end that does not read is, for those who play replays, one cut off
// by a full disk or a kill: the script ends before it. One that reads is read, and a bad line
// anywhere else, or one that is ended, is still an error.
TEST(ParseScript, ALastLineCutOffEndsTheScript) {
  const std::string whole =
      "# options: --clock 14:02:07 --tick-ms 55 --model-byte 255\n0 scores 4142\n"
      "500 key a Up\n# game 1 ended at 900: ABC score 0 level 1 ticks 7\n1924 key Enter\n";
  for (const std::string& torn :
       {std::string("1924 key "), std::string("1924 ke"), std::string("19"),
        std::string("1924 key Ent"), std::string("1924 key Enter Sp"), std::string("1924 en"),
        std::string("3000 text ab\x01"), std::string("# game 2 ended at 1"),
        std::string("\0\0\0", 3)}) {
    EXPECT_TRUE(std::holds_alternative<ScriptError>(parseScript(whole + torn)) ==
                !torn.starts_with("#"))
        << torn;  // unless asked to take it so
    const auto parsed = parseScript(whole + torn, LastLine::MayBeTorn);
    ASSERT_TRUE(std::holds_alternative<Script>(parsed))
        << torn << ": " << std::get<ScriptError>(parsed).message;
    const Script& script = std::get<Script>(parsed);
    EXPECT_EQ(script.events.size(), 2u) << torn;
    EXPECT_EQ(script.tornLine, torn.starts_with("#") ? 0 : 6) << torn;
    EXPECT_EQ(script.scores->bytes, "AB");
  }
  // A complete last line with no line end is read as any other.
  for (const auto& [last, keys] : {std::pair{"1924 key Enter Space", 2u}, {"1924 text ab\r", 2u}}) {
    const auto parsed = parseScript(whole + last, LastLine::MayBeTorn);
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << last;
    const Script& script = std::get<Script>(parsed);
    ASSERT_EQ(script.events.size(), 3u) << last;
    EXPECT_EQ(script.events[2].keys.size(), keys) << last;
    EXPECT_EQ(script.tornLine, 0);
  }
  // Ended by a line feed, or followed by more, or in a script that is no replay (no `scores`
  // line), a bad line is what it always was.
  for (const std::string& bad :
       {whole + "1924 key \n", whole + "19\n", std::string("0 key \n500 key a"),
        std::string("0 key a\n100 kye b"),
        std::string("# options: --clock 14:02:07\n0 key a\n100 key ")}) {
    EXPECT_TRUE(std::holds_alternative<ScriptError>(parseScript(bad, LastLine::MayBeTorn))) << bad;
  }
}

// A snapshot goes below the folder the run started in, never elsewhere: a replay from someone
// else must not write over their files.
TEST(ParseScript, SnapshotPathsStayInsideTheStartFolder) {
  for (const char* path : {"a.png", "shots/a.png", "./a.json", "..a/b..", "a/...", "x/.../y"}) {
    const auto parsed = parseScript(std::string("0 png ") + path + "\n0 json " + path + "\n");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << path;
    EXPECT_EQ(std::get<Script>(parsed).events[1].path, path);
  }
  for (const char* path : {"/tmp/a.png", "/", "..", "../a.json", "a/../../b", "a/..", "a//../b"}) {
    for (const char* action : {"png", "json"}) {
      const auto parsed =
          parseScript(std::string("0 key a\n9 ") + action + " " + path + "\n10 end\n");
      ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << action << " " << path;
      const ScriptError& error = std::get<ScriptError>(parsed);
      EXPECT_EQ(error.line, 2) << path;
      EXPECT_NE(error.message.find("must be relative"), std::string::npos) << error.message;
    }
  }
}

// A replay's first lines: the options the run was made with and the table it started from.
TEST(ParseScript, ReadsTheOptionsLineAndTheStartingTable) {
  const auto parsed = parseScript(
      "# options: --clock 14:02:07  --tick-ms 55 --model-byte 255\r\n"
      "0 scores 22410D0A1a\n"
      "0 key Enter\n");
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message;
  const Script& script = std::get<Script>(parsed);
  // The two spaces after the clock time give no empty option, and the carriage return does not
  // stick to the last word.
  const std::vector<std::string> options = {"--clock", "14:02:07",     "--tick-ms",
                                            "55",      "--model-byte", "255"};
  EXPECT_EQ(script.options, options);
  ASSERT_TRUE(script.scores);
  // Two digits make a byte, in upper or lower case: 22 41 0D 0A 1a are five bytes. The table is
  // kept beside the events, so only the key line counts as one.
  EXPECT_EQ(*script.scores, (StartingScores{false, std::string("\"A\r\n\x1a", 5)}));
  EXPECT_EQ(script.events.size(), 1u);

  // Only the first line carries options; further down it is a comment like any other.
  const auto later = parseScript("0 key a\n# options: --tick-ms 9\n");
  ASSERT_TRUE(std::holds_alternative<Script>(later));
  EXPECT_TRUE(std::get<Script>(later).options.empty());
  const auto none = parseScript("0 scores -\n0 scores\n");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(none));  // one table only
  const auto empty = parseScript("0 scores\n");
  ASSERT_TRUE(std::holds_alternative<Script>(empty));
  EXPECT_EQ(*std::get<Script>(empty).scores, StartingScores{});  // an empty file
}

// What the window writes down reads back as the same keys, options and table.
TEST(ScriptLines, ReadBackAsWhatTheyWrite) {
  std::vector<Key> keys;
  for (int c = 1; c < 127; ++c) {
    const Key key{static_cast<char>(c), 0};
    if (!keyName(key).empty()) {
      keys.push_back(key);
    }
  }
  for (const std::uint8_t code : {scan::kUp, scan::kDown, scan::kLeft, scan::kRight, scan::kHome,
                                  scan::kEnd, scan::kPgUp, scan::kPgDn, scan::kIns, scan::kDel}) {
    keys.push_back(Key{0, code});
  }
  for (int f = 0; f < 10; ++f) {
    keys.push_back(Key{0, static_cast<std::uint8_t>(scan::kF1 + f)});
  }
  // The characters 33 to 126 are 94, then come Enter, Space, Esc, Backspace and Tab, ten movement
  // and editing keys, and F1 to F10: 119 in all. The count catches a character that keyName no
  // longer names, which the first loop would skip in silence.
  EXPECT_EQ(keys.size(), 94u + 5 + 10 + 10);  // every printable character, the named keys
  std::string bytes;
  // The table holds every byte value, zero and line ends included, so it reads back only if none
  // of them can break up the script's lines.
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  const std::string text = optionsLine({"--clock", "01:02:03", "--tick-ms", "55"}) +
                           scoresLine(StartingScores{false, bytes}) + keyLine(0, keys) +
                           keyLine(17, {Key{' ', 0}, Key{'#', 0}});
  const auto parsed = parseScript(text);
  ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message;
  const Script& script = std::get<Script>(parsed);
  EXPECT_EQ(script.options, (std::vector<std::string>{"--clock", "01:02:03", "--tick-ms", "55"}));
  EXPECT_EQ(script.scores->bytes, bytes);
  ASSERT_EQ(script.events.size(), 2u);
  EXPECT_EQ(script.events[0].keys, keys);
  EXPECT_EQ(script.events[1].timeMs, 17);
  EXPECT_EQ(script.events[1].keys, (std::vector<Key>{Key{' ', 0}, Key{'#', 0}}));
  EXPECT_EQ(scoresLine(StartingScores{true, {}}), "0 scores -\n");
}

}  // namespace
}  // namespace vorlix
