// The title header, the main menu and the sign-in of a player by initials.

#include <cstddef>
#include <string>
#include <string_view>

#include "flow/game.h"

namespace vorlix {

namespace {

constexpr int kMessageRow = 25;
constexpr int kMessageWidth = 39;  // column 40 of the message row is never written

constexpr std::string_view kSelectionPrompt = "Please enter selection: ";
constexpr std::string_view kInitialsPrompt = "Enter your initials: ";

// Initials are three characters, any three but a double quote: the high-score file keeps them
// between double quotes, and a quote inside would end the field early.
bool acceptableInitials(const std::string& initials) {
  return initials.size() == 3 && initials.find('"') == std::string::npos;
}

// The menu screen below the header: the score line of the last game on its brown bar and the
// four choices.
void showScoreLineAndChoices(Game& g) {
  Platform& p = g.platform;
  p.setColour(0, 6);
  printBlanks(g, 17, 1, 39);
  p.printUsing("Score: ######.             Level: ##",
               {static_cast<double>(g.flow.score), static_cast<double>(g.flow.level)}, true);
  p.locate(19, 1);
  p.setColour(14, 0);
  p.printText("          P: Play a game.");
  p.printText("          Q: Quit");
  p.printText("          N: New Player");
  p.printText("          I: Instructions");
  p.setColour(7, 0);
}

// Asks for initials until three acceptable characters are typed, then loads the table and shows
// it with the player's row.
void signIn(Game& g) {
  Platform& p = g.platform;
  FrontEndState& fe = g.frontEnd;
  for (;;) {
    clearMessageRow(g);
    flushKeyboard(g);
    fe.playerInitials.clear();
    p.setColour(13, 0);
    fe.playerInitials = p.inputLine(kInitialsPrompt);
    if (acceptableInitials(fe.playerInitials)) {
      break;
    }
    p.beep();
  }
  for (char& ch : fe.playerInitials) {
    ch = upperCaseLetter(std::string(1, ch))[0];
  }
  loadHighScores(g);
  showHighScores(g);
}

enum class Choice { Play, Quit, NewPlayer, Instructions };

// Shows the selection prompt and waits for a key of the menu; any other key only beeps.
Choice readChoice(Game& g) {
  Platform& p = g.platform;
  FrontEndState& fe = g.frontEnd;
  clearMessageRow(g);
  flushKeyboard(g);
  p.setColour(13, 0);
  p.printText(kSelectionPrompt, false);
  for (;;) {
    fe.menuKey = upperCaseLetter(p.readKeyWait());
    if (fe.menuKey.size() == 1) {
      switch (fe.menuKey[0]) {
        case 'P':
        case '\r':
          return Choice::Play;
        case 'Q':
          return Choice::Quit;
        case 'N':
          return Choice::NewPlayer;
        case 'I':
          return Choice::Instructions;
        default:
          break;
      }
    }
    p.beep();
  }
}

}  // namespace

void showTitleHeader(Game& g) {
  Platform& p = g.platform;
  p.clearScreen();
  p.setScreenMode(Screen::kTextMode);
  p.setWidth(40);
  p.locate(1, 11);
  p.setColour(0, 6);
  p.printText("    ", false);
  p.setColour(6, 3);
  p.printText(" VORLIX ", false);
  p.setColour(0, 6);
  p.printText("    ", false);
  p.setColour(7, 0);
}

void clearMessageRow(Game& g) {
  printBlanks(g, kMessageRow, 1, kMessageWidth);
}

void printBlanks(Game& g, int row, int column, int count) {
  Platform& p = g.platform;
  p.locate(row, column);
  p.printText(std::string(static_cast<std::size_t>(count), ' '), false);
  p.locate(row, column);
}

void discardWaitingKeys(Game& g) {
  while (!g.platform.readKeyNoWait().empty()) {
  }
}

void flushKeyboard(Game& g) {
  discardWaitingKeys(g);
  g.frontEnd.menuKey.clear();  // the last key read: none
}

std::string upperCaseLetter(const std::string& letter) {
  if (letter >= "a" && letter <= "z") {
    return std::string(1, static_cast<char>(letter[0] - 32));
  }
  return letter;
}

void runMainMenu(Game& g) {
  Platform& p = g.platform;
  bool drawMenu = true;
  for (;;) {
    if (drawMenu) {
      showTitleHeader(g);
      if (!g.frontEnd.playerInitials.empty()) {
        showHighScores(g);
      }
      showScoreLineAndChoices(g);
      if (g.frontEnd.playerInitials.empty()) {
        signIn(g);
      }
      drawMenu = false;
    }
    switch (readChoice(g)) {
      case Choice::Play:
        return;
      case Choice::Quit:
        p.setScreenMode(Screen::kTextMode, 0, 0);
        p.setWidth(80);
        p.setColour(14, 0);
        p.clearScreen();
        p.endProgram();
      case Choice::NewPlayer:
        signIn(g);
        break;
      case Choice::Instructions:
        showInstructions(g);
        drawMenu = true;
        break;
    }
  }
}

}  // namespace vorlix
