// The two pages of instructions, each under the title header, turned by any key.

#include <array>
#include <string_view>

#include "flow/game.h"

namespace vorlix {

namespace {

// The first line of each page is empty: it moves the cursor from the header to row 2.
constexpr std::array<std::string_view, 23> kPageOne = {
    "",
    "          OBJECT",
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
    "the seeker can cross the gap.",
};

constexpr std::array<std::string_view, 19> kPageTwo = {
    "",
    "          LEVELS",
    "The level increases each time",
    "you complete a screen.  The",
    "seeker gets faster, the gap",
    "time shorter and there will",
    "be more boxes.",
    "",
    "          LIVES",
    "You start out with 2 extra",
    "men.  One more will be given",
    "for each 5000 points.",
    "",
    "          START",
    "When the grid appears, you",
    "will be in the top left and",
    "the seeker at the low right.",
    "Press a key to begin each new",
    "screen.",
};

template <std::size_t N>
void showPage(Game& g, const std::array<std::string_view, N>& lines, std::string_view prompt) {
  Platform& p = g.platform;
  showTitleHeader(g);
  for (std::string_view line : lines) {
    p.printText(line);
  }
  // Keys pressed while the page was drawn do not turn it.
  clearMessageRow(g);
  flushKeyboard(g);
  p.printText(prompt, false);
  g.frontEnd.menuKey = p.readKeyWait();
}

}  // namespace

void showInstructions(Game& g) {
  showPage(g, kPageOne, "Press a key....");
  showPage(g, kPageTwo, "Press a key...");
}

}  // namespace vorlix
