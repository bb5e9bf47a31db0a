// The table of the ten best results: its order, its showing on the menu screen, and the
// records at the end of a game.

#include <cstddef>
#include <string>
#include <utility>

#include "flow/game.h"

namespace vorlix {

namespace {

HighScoreEntry& row(Game& g, int index) {
  return g.frontEnd.highScores.rows[static_cast<std::size_t>(index)];
}

}  // namespace

// A read of the file that was cut short can leave the player without a row; the slot then names
// somebody else's, and that row is not ours to touch.
bool playerOwnsSlot(Game& g) {
  const FrontEndState& fe = g.frontEnd;
  if (fe.playerUnplaced || fe.playerSlot < 0 || fe.playerSlot >= HighScoreTable::kRows) {
    return false;
  }
  return row(g, fe.playerSlot).initials == fe.playerInitials;
}

void sortHighScoreRows(HighScoreTable& table) {
  // A selection sort with a strict comparison: among equal scores the earliest row is chosen
  // at every step, so the order of ties follows from it. Free rows rank at -1.
  auto row = [&table](int index) -> HighScoreEntry& {
    return table.rows[static_cast<std::size_t>(index)];
  };
  for (int i = 0; i < HighScoreTable::kRows - 1; ++i) {
    int m = i;
    if (row(m).initials.empty()) {
      row(m).score = -1;
    }
    for (int j = i + 1; j < HighScoreTable::kRows; ++j) {
      if (row(j).initials.empty()) {
        row(j).score = -1;
      }
      if (row(j).score > row(m).score) {
        m = j;
      }
    }
    HighScoreEntry& a = row(i);
    HighScoreEntry& b = row(m);
    std::swap(a.score, b.score);
    std::swap(a.initials, b.initials);
    std::swap(a.level, b.level);
  }
}

void sortHighScores(Game& g) {
  sortHighScoreRows(g.frontEnd.highScores);
}

void showHighScores(Game& g) {
  Platform& p = g.platform;
  FrontEndState& fe = g.frontEnd;
  sortHighScores(g);
  // The heading and every row before the first colour change take the colours the caller left:
  // light magenta right after a sign-in, light grey otherwise.
  printBlanks(g, 3, 1, 39);
  p.printText("High scores:");
  p.printText("");
  for (int i = 0; i < HighScoreTable::kRows; ++i) {
    printBlanks(g, 5 + i, 10, 30);
    const HighScoreEntry& r = row(g, i);
    if (r.initials.empty()) {
      continue;
    }
    if (r.initials == fe.playerInitials) {
      p.setColour(14, 0);
      fe.playerSlot = wrap16(i);
    }
    p.printUsing("\\ \\    ######    ##",
                 {r.initials, static_cast<double>(r.score), static_cast<double>(r.level)}, true);
    p.setColour(7, 0);
  }
}

void recordGameResult(Game& g) {
  Platform& p = g.platform;
  discardWaitingKeys(g);  // keys pressed during the game are thrown away
  if (!playerOwnsSlot(g)) {
    return;
  }
  HighScoreEntry& own = row(g, g.frontEnd.playerSlot);
  const float score = g.flow.score;
  if (own.score >= score) {
    return;
  }
  // Row 0 as last shown, the player's own old best included.
  const bool allTimeHigh = row(g, 0).score < score;
  // The result is saved before it is announced: a save takes no game time, so the game looks
  // and sounds the same, and a program ended during the fanfare has kept what it announced.
  own.score = score;
  own.level = g.flow.level;
  saveHighScores(g);
  clearMessageRow(g);
  p.printText("PERSONAL HIGH!", false);
  if (allTimeHigh) {
    p.printText("  ALL TIME HIGH!", false);
  }
  p.playMusic("MF");
  for (int i = 0; i < 4; ++i) {
    p.playTone(150, 1);
    p.playTone(500, 3);
  }
}

}  // namespace vorlix
