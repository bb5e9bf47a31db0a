#include "flow/game.h"

namespace vorlix {

void runMainMenu(Game&) {}       // not yet built
void showTitleHeader(Game&) {}   // not yet built
void clearMessageRow(Game&) {}   // not yet built
void flushKeyboard(Game&) {}     // not yet built
std::string upperCaseLetter(const std::string& letter) { return letter; }  // not yet built
void loadHighScores(Game&) {}    // not yet built
void saveHighScores(Game&) {}    // not yet built
void sortHighScores(Game&) {}    // not yet built
void showHighScores(Game&) {}    // not yet built
void recordGameResult(Game&) {}  // not yet built
void showInstructions(Game&) {}  // not yet built

}  // namespace vorlix
