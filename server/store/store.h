#pragma once

// Where the shared table keeps its runs and their games: one small interface, on SQLite in a
// folder of the server's own or on PostgreSQL for several servers, with the same schema and
// the same queries.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlix {

// A game to record, as the server's play of its replay gave it.
struct GameRecord {
  int game = 0;  // its number in the replay, from 1
  std::string initials;
  std::int64_t score = 0;
  int level = 0;
  std::int64_t ticks = 0;
  std::int64_t endedMillis = 0;  // game time in the run when it ended
  std::string key;               // its name (see PlayedGame)
};

// A replay and every game that ended in it, in order.
struct RunRecord {
  std::string replay;  // as sent
  int startSecondOfDay = 0;
  std::vector<GameRecord> games;
};

// A game of a recorded run, with its place on the table.
struct RankedGame {
  int game = 0;
  std::string initials;
  std::int64_t score = 0;
  int level = 0;
  std::int64_t ticks = 0;
  std::int64_t rank = 0;
};

struct Recorded {
  std::string run;  // the run's name
  bool newRun = false;
  int added = 0;                  // games that were not recorded before
  std::vector<RankedGame> games;  // every game of the replay, recorded now or before
};

// A row of the shared table.
struct TableRow {
  std::int64_t rank = 0;
  std::string initials;
  std::int64_t score = 0;
  int level = 0;
  std::string date;  // when the server recorded the game, UTC: 2026-12-25T21:14:30Z
  std::string run;
  int game = 0;
};

// The database cannot be reached or refused a statement. What was not committed is not kept.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  // Records the games of `run` not recorded yet, in one transaction, committed when this
  // returns. A game is recorded once, whoever sends it: the same run again records nothing, a
  // longer recording of a run records its later games under the same run (whose replay becomes
  // the longer one), and a replay that shares only its first games with a run is a run of its
  // own with the games after them. `now` is the moment, as a table row's date.
  virtual Recorded record(const RunRecord& run, const std::string& now) = 0;
  // The best `limit` games, best first; equal scores in the order they were recorded.
  virtual std::vector<TableRow> table(int limit) = 0;
  // The replay of a run as it was sent (the longest recording of it).
  virtual std::optional<std::string> replay(const std::string& run) = 0;
  // Removes a run and its games; false when there is no such run.
  virtual bool remove(const std::string& run) = 0;
};

// The store in the SQLite file at `path` (made when missing), in WAL mode with every commit
// synced to disk.
std::unique_ptr<Store> openSqliteStore(const std::string& path);
// The store on the PostgreSQL server at `url` (postgresql://...); several servers may share it.
std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace vorlix
