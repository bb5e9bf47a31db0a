// VORLIX.HS: the high-score table kept between runs. One record per row, initials in double
// quotes, score and level, and an end-of-file mark. A missing, damaged or unwritable file
// never stops the game: every file error is caught here, the file is closed and the routine
// returns quietly. Whether a save worked is told to the host, which tells the player outside
// the game's picture.
//
// Several games may share one folder. A save holds the file's lock while it reads the file
// again and writes it, and when another game has written a result since this one last looked,
// this game's result is put into the table as the file now holds it.

#include <cstddef>
#include <string>
#include <variant>

#include "flow/game.h"

namespace vorlix {

namespace {

constexpr int kFileNumber = 1;
constexpr int kReadBackNumber = 2;  // the file read again by a save, under the lock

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

bool anyRecordHolds(const HighScoreRecords& records, const std::string& initials) {
  for (const HighScoreEntry& r : records.rows) {
    if (r.initials == initials) {
      return true;
    }
  }
  return false;
}

// A row as a read of the file gives it back: a stored 0 ranks with the free rows, below a new
// player who starts at 0.
HighScoreEntry asRead(HighScoreEntry row) {
  if (row.score == 0) {
    row.score = -1;
  }
  return row;
}

// Reads the records of the open file `number` into the table's rows from row 0 on. The game
// writes ten records; anything behind the tenth is ignored. Rows the file does not reach keep
// what they held, and so does the row of a record that fails; the read then stops.
HighScoreRecords readRecords(Platform& p, int number, HighScoreTable& table) {
  HighScoreRecords read;
  read.whole = false;
  try {
    for (int i = 0; i < HighScoreTable::kRows && !p.endOfFile(number); ++i) {
      const std::vector<PrintItem> fields =
          p.readFields(number, {FieldType::String, FieldType::Single, FieldType::Integer});
      HighScoreEntry& r = table.rows[static_cast<std::size_t>(i)];
      r = asRead({std::get<std::string>(fields.at(0)),
                  static_cast<float>(std::get<double>(fields.at(1))),
                  static_cast<i16>(std::get<double>(fields.at(2)))});
      read.rows.push_back(r);
    }
    read.whole = true;
  } catch (const FileError&) {
  }
  return read;
}

// The file as it stands now, opened as `number` and read into `table` by the rules of the
// sign-in. No file at all is an empty one: nobody has written a result into it.
HighScoreRecords readTable(Platform& p, int number, const std::string& name,
                           HighScoreTable& table) {
  try {
    p.openFile(number, name, FileMode::Input);
  } catch (const FileError& e) {
    HighScoreRecords none;
    none.whole = std::string(e.what()) == "File not found";
    return none;
  }
  return readRecords(p, number, table);
}

// This game's result put into a table read from the file: the player's row (the last with
// their initials, the one the table's showing marks) takes the new best score and level when
// they are higher than the file's; a player the file has no row for takes the lowest row, as at
// a sign-in.
void putOwnResult(Game& g, HighScoreTable& table) {
  const FrontEndState& fe = g.frontEnd;
  if (fe.playerInitials.empty() || !playerOwnsSlot(g)) {
    return;
  }
  const HighScoreEntry& own = fe.highScores.rows[static_cast<std::size_t>(fe.playerSlot)];
  HighScoreEntry* mine = nullptr;
  for (HighScoreEntry& r : table.rows) {
    if (r.initials == own.initials) {
      mine = &r;
    }
  }
  if (mine == nullptr) {
    sortHighScoreRows(table);
    table.rows[HighScoreTable::kRows - 1] = own;
  } else if (own.score > mine->score) {
    mine->score = own.score;
    mine->level = own.level;
  }
}

}  // namespace

void loadHighScores(Game& g) {
  Platform& p = g.platform;
  FrontEndState& fe = g.frontEnd;
  const std::string& name = g.constants.hiScoreFileName;
  try {
    // Opening for random access creates the file when it is missing and leaves it alone
    // otherwise.
    p.openFile(kFileNumber, name, FileMode::Random);
    p.closeFiles();
  } catch (const FileError&) {
  }
  closeQuietly(p);
  // A file that is not there, even one that could not be made, is an empty table as at a first
  // sign-in: the player takes a row, and their result is saved, or the save says why not.
  const HighScoreRecords read = readTable(p, kFileNumber, name, fe.highScores);
  closeQuietly(p);
  if (read.whole && !anyRecordHolds(read, fe.playerInitials)) {
    HighScoreEntry& last = fe.highScores.rows[HighScoreTable::kRows - 1];
    last.initials = fe.playerInitials;
    last.score = 0;
  }
  // After a read that stopped at a fault the player may have no row at all.
  fe.playerUnplaced = !read.whole && !anyRowHolds(fe.highScores, fe.playerInitials);
  fe.fileAsKnown = read;
}

void saveHighScores(Game& g) {
  Platform& p = g.platform;
  FrontEndState& fe = g.frontEnd;
  const std::string& name = g.constants.hiScoreFileName;
  std::string failure;
  try {
    // Opening for output takes the file's lock: another game's save waits until this one is
    // done, and this one waits for theirs.
    p.openFile(kFileNumber, name, FileMode::Output);
    HighScoreTable merged = fe.highScores;
    const bool othersWrote = readTable(p, kReadBackNumber, name, merged) != fe.fileAsKnown;
    if (othersWrote) {
      putOwnResult(g, merged);
    }
    // The file is always written in the order the table is shown in, whatever order the rows
    // stand in now: the tenth record is the lowest, the one a new player takes over.
    HighScoreTable written = othersWrote ? merged : fe.highScores;
    sortHighScoreRows(written);
    for (const HighScoreEntry& r : written.rows) {
      p.writeFields(kFileNumber,
                    {r.initials, static_cast<double>(r.score), static_cast<double>(r.level)});
    }
    p.closeFiles();
    // The table on the menu shows the other games' results too. When nobody else wrote, the
    // rows stay as they are until the next showing sorts them.
    if (othersWrote) {
      fe.highScores = written;
    }
    fe.fileAsKnown = HighScoreRecords{};
    for (const HighScoreEntry& r : written.rows) {
      fe.fileAsKnown.rows.push_back(asRead(r));
    }
  } catch (const FileError& e) {
    failure = e.what();
  }
  closeQuietly(p);
  p.reportScoresSaved(failure);
}

}  // namespace vorlix
