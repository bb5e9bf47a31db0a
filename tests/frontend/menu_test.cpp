/*
 * Drives the main menu with scripted keys and checks the screen, the sign-in state, the score
 * table and the beeps. Keys and state are set up first; the menu then runs until it returns or the
 * script runs dry at a prompt, and the checks read what it left behind. The screen helpers count
 * rows and columns from 1, while copies of textRows count from 0, so row 25 is index 24 there.
 */
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace vorlix {
namespace {

using testing::charKey;
using testing::extendedKey;
using testing::FrontEndTest;
using testing::kEnter;

// The text must fit the width, or the unsigned subtraction wraps around and the string constructor
// throws.
std::string padded(const std::string& text, std::size_t width = 40) {
  return text + std::string(width - text.size(), ' ');
}

TEST(UpperCaseLetter, RaisesOnlyTheLettersAToZ) {
  struct Case {
    std::string letter, expected;
  };
  // The back quote (96) and the opening brace (123) lie just outside a (97) to z (122), which
  // catches a range that is off by one. The NUL is built by length because a plain literal would
  // give an empty string.
  for (const Case& c : std::vector<Case>{{"a", "A"},
                                         {"z", "Z"},
                                         {"m", "M"},
                                         {"A", "A"},
                                         {"1", "1"},
                                         {" ", " "},
                                         {",", ","},
                                         {"`", "`"},
                                         {"{", "{"},
                                         {"\r", "\r"},
                                         {std::string(1, '\0'), std::string(1, '\0')},
                                         {"\xE4", "\xE4"},
                                         {"\xFF", "\xFF"}}) {
    EXPECT_EQ(upperCaseLetter(c.letter), c.expected) << static_cast<int>(c.letter[0]);
  }
}

class MainMenuTest : public FrontEndTest {
 protected:
  // Runs the menu until it returns (true) or waits for a key that never comes (false).
  bool runMenu() {
    // ProgramEnd is not named in the catch, so the quit test calls runMainMenu itself.
    try {
      runMainMenu(g());
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }
  void expectHeader() {
    EXPECT_EQ(textRow(1), padded(std::string(10, ' ') + "     VORLIX     "));
    // The arguments are row, first column, last column, foreground and background. The
    // 16-character title covers columns 11 to 26, and its middle part, 15 to 22, is the name with
    // one blank on each side.
    expectColours(1, 11, 14, 0, 6);
    expectColours(1, 15, 22, 6, 3);
    expectColours(1, 23, 26, 0, 6);
    expectColours(1, 1, 10, 7, 0);
    expectColours(1, 27, 40, 7, 0);
  }
  void expectScoreLineAndChoices(const std::string& scoreLine) {
    EXPECT_EQ(textRow(17), padded(scoreLine));
    // The bar runs on past the end of the text and stops one column short of the edge.
    expectColours(17, 1, 39, 0, 6);
    expectColours(17, 40, 40, 7, 0);
    EXPECT_EQ(textRow(19), padded("          P: Play a game."));
    EXPECT_EQ(textRow(20), padded("          Q: Quit"));
    EXPECT_EQ(textRow(21), padded("          N: New Player"));
    EXPECT_EQ(textRow(22), padded("          I: Instructions"));
    for (int r = 19; r <= 22; ++r) {
      expectColours(r, 1, 40, 14, 0);
    }
  }
};

TEST_F(MainMenuTest, TheFirstMenuShowsNoTableAndAsksForInitials) {
  EXPECT_FALSE(runMenu());
  EXPECT_EQ(screen().mode(), 0);
  EXPECT_EQ(screen().textColumns(), 40);
  expectHeader();
  for (int r = 2; r <= 16; ++r) {
    EXPECT_EQ(textRow(r), padded("")) << r;
  }
  expectScoreLineAndChoices("Score:      0.             Level:  0");
  EXPECT_EQ(textRow(25), padded("Enter your initials: "));
  expectColours(25, 1, 40, 13, 0);
  EXPECT_EQ(screen().cursorRow(), 25);
  // The prompt is 21 characters long, so typing starts in column 22.
  EXPECT_EQ(screen().cursorColumn(), 22);
}

TEST_F(MainMenuTest, ASignInShowsTheTableInMagentaAndAsksForASelection) {
  textAt(1000, "abc");
  EXPECT_FALSE(runMenu());
  expectHeader();
  EXPECT_EQ(textRow(3), padded("High scores:"));
  expectColours(3, 1, 40, 13, 0);
  // The player's own row is yellow even as the first row.
  EXPECT_EQ(textRow(5), padded("         ABC         0     0"));
  // Nine blanks come before the initials, and the last digit of the row stands in column 28.
  expectColours(5, 10, 28, 14, 0);
  for (int r = 6; r <= 14; ++r) {
    EXPECT_EQ(textRow(r), padded("")) << r;
  }
  expectScoreLineAndChoices("Score:      0.             Level:  0");
  EXPECT_EQ(textRow(25), padded("Please enter selection: "));
  expectColours(25, 1, 40, 13, 0);
  EXPECT_EQ(fe().playerInitials, "ABC");
  // Signing in alone saves the table, before any game is played.
  EXPECT_TRUE(std::filesystem::exists(hsPath()));
  EXPECT_EQ(beeps(), 0);
}

TEST_F(MainMenuTest, AfterAGameTheTableIsGreyWithThePlayersRowYellow) {
  // With initials already set the menu skips the sign-in, so no keys are needed to reach the
  // selection prompt.
  fe().playerInitials = "XYZ";
  // The lower score is given first, yet 1250 must be shown above 300. That puts XYZ in slot 1,
  // counted from 0.
  setRows({{"XYZ", 300, 2}, {"ABC", 1250, 4}});
  g().flow.score = 1250;
  g().flow.level = 4;
  EXPECT_FALSE(runMenu());
  expectHeader();
  expectColours(3, 1, 12, 7, 0);
  EXPECT_EQ(textRow(5), padded("         ABC      1250     4"));
  EXPECT_EQ(textRow(6), padded("         XYZ       300     2"));
  expectColours(5, 10, 28, 7, 0);
  expectColours(6, 10, 28, 14, 0);
  // These figures come from flow, not from the player's row, which holds 300 and 2.
  expectScoreLineAndChoices("Score:   1250.             Level:  4");
  EXPECT_EQ(textRow(25), padded("Please enter selection: "));
  EXPECT_EQ(fe().playerSlot, 1);
}

TEST_F(MainMenuTest, InitialsMustBeThreeCharactersWithoutAQuote) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;  // typed one after another, each ended by RETURN
    std::string initials;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"letters and a digit", {"ab1"}, "AB1", 0},
      {"a blank counts", {"a b"}, "A B", 0},
      {"so does a comma", {"a,b"}, "A,B", 0},
      {"three blanks", {"   "}, "   ", 0},
      {"other characters stay", {"{z}"}, "{Z}", 0},
      {"four are refused", {"abcd", "xyz"}, "XYZ", 1},
      {"two are refused", {"ab", "xyz"}, "XYZ", 1},
      {"none are refused", {"", "", "xyz"}, "XYZ", 2},
      {"a quote is refused", {"a\"b", "xyz"}, "XYZ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    // Entries go in a second apart, because a prompt throws away whatever was typed before it
    // appeared. After a refusal the next entry must find the new prompt already waiting.
    std::int64_t at = 1000;
    for (const std::string& entry : c.entries) {
      textAt(at, entry);
      at += 1000;
    }
    EXPECT_FALSE(runMenu());
    EXPECT_EQ(fe().playerInitials, c.initials);
    EXPECT_EQ(beeps(), c.beeps);
    EXPECT_EQ(textRow(25), padded("Please enter selection: "));
    EXPECT_EQ(row(0).initials, c.initials);
    // Over a saved table a newcomer with no points is listed below the earlier player, as the
    // new-player test shows. Removing the file keeps each case's player in row 0.
    std::filesystem::remove(hsPath());
  }
}

TEST_F(MainMenuTest, TypedAheadKeysNeverAnswerAPrompt) {
  // Keys left in the buffer from before are thrown away by the sign-in prompt...
  for (char ch : std::string("xyz\r")) {
    // With its RETURN this is a complete sign-in, so without the flush the player would become
    // XYZ.
    p().keyboard().push(charKey(ch));
  }
  // ...and a key typed behind the initials by the selection prompt.
  keysAt(1000, {charKey('a'), charKey('b'), charKey('c'), kEnter, charKey('q')});
  // If the q were still in the buffer, it would quit the menu instead of leaving it waiting here.
  EXPECT_FALSE(runMenu());
  EXPECT_EQ(fe().playerInitials, "ABC");
  EXPECT_EQ(textRow(25), padded("Please enter selection: "));
}

TEST_F(MainMenuTest, PlayIsPOrReturnInEitherCase) {
  for (const Key& key : {charKey('p'), charKey('P'), kEnter}) {
    restart();
    textAt(1000, "abc");
    keysAt(2000, {key});
    EXPECT_TRUE(runMenu()) << key.ch;
    EXPECT_EQ(beeps(), 0);
  }
}

TEST_F(MainMenuTest, OtherKeysOnlyBeepAndTheMenuWaitsOn) {
  textAt(1000, "abc");
  // Sent together: a menu that went back to its prompt would flush the 'p' away.
  keysAt(2000, {charKey('x'), extendedKey(scan::kUp), charKey('1'), charKey(' '), charKey('p')});
  EXPECT_TRUE(runMenu());
  // One beep each for x, the up arrow, 1 and the blank; the p is accepted silently.
  EXPECT_EQ(beeps(), 4);
  EXPECT_EQ(textRow(25), padded("Please enter selection: "));
}

TEST_F(MainMenuTest, QuitLeavesAnEmptyWideYellowScreen) {
  for (char key : {'q', 'Q'}) {
    restart();
    textAt(1000, "abc");
    keysAt(2000, {charKey(key)});
    EXPECT_THROW(runMainMenu(g()), ProgramEnd);
    EXPECT_EQ(screen().mode(), 0);
    EXPECT_EQ(screen().textColumns(), 80);
    EXPECT_EQ(screen().foreground(), 14);
    EXPECT_EQ(screen().background(), 0);
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(textRow(r), std::string(80, ' ')) << r;
    }
    std::vector<std::uint8_t> rgb;
    screen().renderRgb(rgb);
    for (std::uint8_t byte : rgb) {
      // ASSERT stops at the first lit byte instead of reporting every one in the picture.
      ASSERT_EQ(byte, 0);
    }
  }
}

TEST_F(MainMenuTest, NewPlayerSignsInAgainOverTheOldTable) {
  textAt(1000, "abc");
  keysAt(2000, {charKey('n')});
  std::vector<std::string> during;
  // Falls between the N at 2 s and the new initials at 3 s, while the sign-in prompt waits under
  // the old table.
  host.scheduleAction(2500'000, [&] { during = screen().textRows(); });
  textAt(3000, "xyz");
  EXPECT_FALSE(runMenu());

  // If the scheduled copy never ran, the vector is empty and the indexing below would read out of
  // bounds.
  ASSERT_EQ(during.size(), 25u);
  EXPECT_EQ(during[4], padded("         ABC         0     0"));
  EXPECT_EQ(during[24], padded("Enter your initials: "));

  EXPECT_EQ(fe().playerInitials, "XYZ");
  EXPECT_EQ(textRow(5), padded("         ABC         0     0"));
  EXPECT_EQ(textRow(6), padded("         XYZ         0     0"));
  // ABC is no longer the player, so its row turns from yellow to the table's magenta. It keeps the
  // first place although both scores are 0.
  expectColours(5, 10, 28, 13, 0);
  expectColours(6, 10, 28, 14, 0);
  EXPECT_EQ(fe().playerSlot, 1);
  EXPECT_EQ(textRow(25), padded("Please enter selection: "));
}

TEST_F(MainMenuTest, InstructionsThenTheWholeMenuAgainWithoutASignIn) {
  textAt(1000, "abc");
  keysAt(2000, {charKey('i')});
  // The blank turns the first page and the down arrow at 4 s the second, so the copy at 4.5 s
  // shows the menu drawn afresh, before P ends it.
  keysAt(3000, {charKey(' ')});
  keysAt(4000, {extendedKey(scan::kDown)});
  keysAt(5000, {charKey('P')});
  std::vector<std::string> atPrompt;
  host.scheduleAction(4500'000, [&] { atPrompt = screen().textRows(); });
  EXPECT_TRUE(runMenu());
  ASSERT_EQ(atPrompt.size(), 25u);
  EXPECT_EQ(atPrompt[0], padded(std::string(10, ' ') + "     VORLIX     "));
  EXPECT_EQ(atPrompt[2], padded("High scores:"));
  EXPECT_EQ(atPrompt[4], padded("         ABC         0     0"));
  EXPECT_EQ(atPrompt[16], padded("Score:      0.             Level:  0"));
  EXPECT_EQ(atPrompt[24], padded("Please enter selection: "));
  EXPECT_EQ(beeps(), 0);
}

}  // namespace
}  // namespace vorlix
