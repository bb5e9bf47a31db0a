/*
 * Plays the two instruction screens through a scripted host and compares them with whole expected
 * screens of 25 rows by 40 columns. The expected pages are built once as constants; actions
 * scheduled between the key presses copy the real screen while showInstructions runs. The checks
 * must come after it returns, when both copies are filled.
 */
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace vorlix {
namespace {

using testing::charKey;
using testing::extendedKey;
using testing::FrontEndTest;

// Puts the lines in rows 2 onward, below the title and above the prompt in row 25. At most 23
// lines fit: a 24th would be overwritten by the prompt. Text over 40 characters wraps the unsigned
// subtraction around, and the string constructor throws.
std::vector<std::string> page(const std::vector<std::string>& lines, const std::string& prompt) {
  std::vector<std::string> rows(25, std::string(40, ' '));
  rows[0] = std::string(10, ' ') + "     VORLIX     " + std::string(14, ' ');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rows[i + 1] = lines[i] + std::string(40 - lines[i].size(), ' ');
  }
  rows[24] = prompt + std::string(40 - prompt.size(), ' ');
  return rows;
}

const std::vector<std::string> kPageOne = page({"          OBJECT",
                                                "To color all the blue lines",
                                                "red by moving your man VORLIX",
                                                "with the arrow keys.  At the",
                                                "same time, you must avoid",
                                                "the SEEKER.",
                                                "",
                                                "          POINTS",
                                                "Fifty points are awarded for",
                                                "each square that you surround",
                                                "in red.  100 points are given",
                                                "when you encircle the extra",
                                                "point box while it is on. Each",
                                                "gap costs 5 points.",
                                                "",
                                                "          GAPPING",
                                                "You can create a temporary",
                                                "gap in the lines by pressing",
                                                "the SPACE bar or RETURN.  The",
                                                "word ON appears as long as the",
                                                "gap is active.  Neither you nor",
                                                "the seeker can cross the gap."},
                                               "Press a key....");

// Eighteen lines fill rows 2 to 19, so rows 20 to 24 must be blank.
const std::vector<std::string> kPageTwo =
    page({"          LEVELS", "The level increases each time", "you complete a screen.  The",
          "seeker gets faster, the gap", "time shorter and there will", "be more boxes.", "",
          "          LIVES", "You start out with 2 extra", "men.  One more will be given",
          "for each 5000 points.", "", "          START", "When the grid appears, you",
          "will be in the top left and", "the seeker at the low right.",
          "Press a key to begin each new", "screen."},
         "Press a key...");

TEST_F(FrontEndTest, InstructionsShowTwoPagesEachTurnedByAnyKey) {
  // A key waiting from before is flushed: it does not turn the first page.
  p().keyboard().push(charKey('x'));
  std::vector<std::string> first;
  std::vector<std::string> second;
  std::set<std::uint32_t> textColours;
  host.scheduleAction(500'000, [&] {
    first = screen().textRows();
    textColours = cellColours(3, 1);
  });
  // keysAt counts in milliseconds and scheduleAction in microseconds, so F1 falls at 1'000'000,
  // between the two copies. It has no character of its own and still turns the page.
  keysAt(1000, {extendedKey(scan::kF1)});
  host.scheduleAction(1500'000, [&] { second = screen().textRows(); });
  keysAt(2000, {charKey('m')});
  showInstructions(g());

  EXPECT_EQ(first, kPageOne);
  EXPECT_EQ(second, kPageTwo);
  EXPECT_EQ(textColours, (std::set<std::uint32_t>{testing::textRgb(7), testing::textRgb(0)}));
  // The key that turned the last page stays behind in menuKey.
  EXPECT_EQ(fe().menuKey, "m");
  // Had the waiting x turned page one, F1 would have turned page two and ended the run at
  // 1'000'000.
  EXPECT_EQ(host.nowMicros(), 2000'000);
  EXPECT_EQ(screen().textColumns(), 40);
}

}  // namespace
}  // namespace vorlix
