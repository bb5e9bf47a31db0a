// VORLIX.HS: the high-score table kept between runs. One record per row, initials in double
// quotes, score and level, and an end-of-file mark. A missing, damaged or unwritable file
// never stops the game: every file error is caught here, the file is closed and the routine
// returns quietly.

#include <cstddef>
#include <string>
#include <variant>

#include "flow/game.h"

namespace vorlix {

namespace {

constexpr int kFileNumber = 1;

// Closes the high-score file; a close that fails is given up on, not retried.
void closeQuietly(Platform& p) {
  try {
    p.closeFiles();
  } catch (const FileError&) {
  }
}

bool anyRowHolds(const HighScoreTable& table, const std::string& initials) {
  for (const HighScoreEntry& r : table.rows) {
    if (r.initials == initials) {
      return true;
    }
  }
  return false;
}

}  // namespace

void loadHighScores(Game& g) {
  Platform& p = g.platform;
  FrontEndState& fe = g.frontEnd;
  const std::string& name = g.constants.hiScoreFileName;
  bool playerFound = false;
  bool cutShort = false;
  try {
    // Opening for random access creates the file when it is missing and leaves it alone
    // otherwise.
    p.openFile(kFileNumber, name, FileMode::Random);
    p.closeFiles();
    p.openFile(kFileNumber, name, FileMode::Input);
    // The game writes ten records; anything behind the tenth is ignored.
    for (int i = 0; i < HighScoreTable::kRows && !p.endOfFile(kFileNumber); ++i) {
      const std::vector<PrintItem> fields =
          p.readFields(kFileNumber, {FieldType::String, FieldType::Single, FieldType::Integer});
      HighScoreEntry& r = fe.highScores.rows[static_cast<std::size_t>(i)];
      r.initials = std::get<std::string>(fields.at(0));
      r.score = static_cast<float>(std::get<double>(fields.at(1)));
      r.level = static_cast<i16>(std::get<double>(fields.at(2)));
      // A stored 0 ranks with the free rows, below a new player who starts at 0.
      if (r.score == 0) {
        r.score = -1;
      }
      if (r.initials == fe.playerInitials) {
        playerFound = true;
      }
    }
    if (!playerFound) {
      HighScoreEntry& last = fe.highScores.rows[HighScoreTable::kRows - 1];
      last.initials = fe.playerInitials;
      last.score = 0;
    }
  } catch (const FileError&) {
    cutShort = true;
  }
  closeQuietly(p);
  // After a read that stopped at a fault the player may have no row at all.
  fe.playerUnplaced = cutShort && !anyRowHolds(fe.highScores, fe.playerInitials);
}

void saveHighScores(Game& g) {
  Platform& p = g.platform;
  try {
    // The file is always written in the order the table is shown in, whatever order the rows
    // stand in now: the tenth record is the lowest, the one a new player takes over.
    HighScoreTable sorted = g.frontEnd.highScores;
    sortHighScoreRows(sorted);
    p.openFile(kFileNumber, g.constants.hiScoreFileName, FileMode::Output);
    for (const HighScoreEntry& r : sorted.rows) {
      p.writeFields(kFileNumber,
                    {r.initials, static_cast<double>(r.score), static_cast<double>(r.level)});
    }
  } catch (const FileError&) {
  }
  closeQuietly(p);
}

}  // namespace vorlix
