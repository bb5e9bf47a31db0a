/*
 * Keeps runs and their games through plain SQL on pooled connections. Each public call borrows one
 * connection, does its work in a lambda and hands the connection back, or drops it if anything
 * threw. Writing calls wrap that work in a transaction that is rolled back on an exception.
 * Recording first looks up every game by key, then decides between extending a known run and
 * starting a new one, inserts what is missing and finally ranks all games of the replay.
 */
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

#include "store/sql.h"

namespace vorlix {

namespace {

// A run's name: 80 random bits in hexadecimal, so that names tell nothing and cannot be guessed
// in turn.
std::string newRunName() {
  std::random_device random;
  std::string name;
  for (int i = 0; i < 5; ++i) {
    // Four hexadecimal digits and the terminating zero. The padding keeps every name at 20
    // characters: 0x2f becomes "002f".
    char part[5];
    std::snprintf(part, sizeof part, "%04x", random() & 0xFFFFu);
    name += part;
  }
  return name;
}

// Columns arrive as text. A NULL comes as an empty string, on which std::stoll throws, so this is
// for NOT NULL and computed columns.
std::int64_t number(const std::string& text) {
  return std::stoll(text);
}

// Connections kept open for the next use, up to a bound; a thread that finds all in use waits.
class ConnectionPool {
 public:
  ConnectionPool(SqlConnect connect, int most) : connect_(std::move(connect)), most_(most) {}

  // A connection for the caller's use only, handed back when `lent` goes.
  class Lent {
   public:
    Lent(ConnectionPool& pool, std::unique_ptr<SqlConnection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lent() { pool_.giveBack(std::move(c_), broken_); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    SqlConnection& operator*() const { return *c_; }
    SqlConnection* operator->() const { return c_.get(); }
    // It failed: closed instead of kept.
    void broken() { broken_ = true; }

   private:
    // The pool must outlive this, as the destructor calls back into it.
    ConnectionPool& pool_;
    std::unique_ptr<SqlConnection> c_;
    bool broken_ = false;
  };

  // Prefers an idle connection and opens another only while fewer than `most_` exist. The caller
  // must wrap the result in a Lent, or its place in the count is never given back.
  std::unique_ptr<SqlConnection> take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
      std::unique_ptr<SqlConnection> c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    // The place is counted before the mutex is released, so threads connecting at the same time
    // cannot pass the bound together, and a slow connect holds up nobody else.
    ++open_;
    lock.unlock();
    try {
      return connect_();
    } catch (...) {
      // No connection came of it: the place is freed and one waiting thread may try in turn.
      lock.lock();
      --open_;
      freed_.notify_one();
      throw;
    }
  }

 private:
  void giveBack(std::unique_ptr<SqlConnection> c, bool broken) {
    std::lock_guard lock(mutex_);
    if (broken) {
      // The connection itself closes when the parameter `c` goes, after the mutex is released.
      --open_;
    } else {
      idle_.push_back(std::move(c));
    }
    freed_.notify_one();
  }

  SqlConnect connect_;
  int most_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  // Connections idle, lent or being opened; changed only under `mutex_`.
  int open_ = 0;
};

// A game as the table holds it: its run, its number there and its place in the order.
struct KnownGame {
  std::string run;
  int game = 0;
  std::int64_t seq = 0;
};

class SqlStore final : public Store {
 public:
  SqlStore(SqlConnect connect, int connections) : pool_(std::move(connect), connections) {}

 private:
  // Stands above its callers because its deduced return type must be known before it is used.
  template <typename Work>
  auto withConnection(Work work) {
    ConnectionPool::Lent c(pool_, pool_.take());
    try {
      return work(*c);
    } catch (...) {
      c.broken();  // whatever state it was left in, it is not used again
      throw;
    }
  }

 public:
  Recorded record(const RunRecord& run, const std::string& now) override {
    return withConnection([&](SqlConnection& c) {
      // The first game's key names the lock, so recordings of one run that start with the same
      // game queue up, and the later one sees the games of the earlier.
      c.beginWriting(run.games.empty() ? std::string("-") : run.games.front().key);
      try {
        Recorded recorded = recordIn(c, run, now);
        c.commit();
        return recorded;
      } catch (...) {
        c.rollback();
        throw;
      }
    });
  }

  std::vector<TableRow> table(int limit) override {
    return withConnection([&](SqlConnection& c) {
      const SqlRows rows = c.query(
          "SELECT initials, score, level, recorded, run, game FROM games "
          "ORDER BY score DESC, seq LIMIT $1",
          {std::int64_t{limit}});
      std::vector<TableRow> table;
      for (const auto& r : rows) {
        // The size before the row is added gives the rank, counted from 1.
        table.push_back(TableRow{static_cast<std::int64_t>(table.size()) + 1, r[0], number(r[1]),
                                 static_cast<int>(number(r[2])), r[3], r[4],
                                 static_cast<int>(number(r[5]))});
      }
      return table;
    });
  }

  std::optional<std::string> replay(const std::string& run) override {
    return withConnection([&](SqlConnection& c) -> std::optional<std::string> {
      const SqlRows rows = c.query("SELECT replay FROM runs WHERE id = $1", {run});
      if (rows.empty()) {
        return std::nullopt;
      }
      return rows.front()[0];
    });
  }

  bool remove(const std::string& run) override {
    return withConnection([&](SqlConnection& c) {
      c.beginWriting(run);
      try {
        // Games go first, since their `run` column references the row in `runs`.
        c.query("DELETE FROM games WHERE run = $1", {run});
        const bool there = !c.query("DELETE FROM runs WHERE id = $1 RETURNING id", {run}).empty();
        c.commit();
        return there;
      } catch (...) {
        c.rollback();
        throw;
      }
    });
  }

 private:
  static std::optional<KnownGame> known(SqlConnection& c, const std::string& key) {
    const SqlRows rows = c.query("SELECT run, game, seq FROM games WHERE key = $1", {key});
    if (rows.empty()) {
      return std::nullopt;
    }
    return KnownGame{rows[0][0], static_cast<int>(number(rows[0][1])), number(rows[0][2])};
  }

  static Recorded recordIn(SqlConnection& c, const RunRecord& run, const std::string& now) {
    std::vector<std::optional<KnownGame>> seen;
    std::size_t leading = 0;  // the first games, recorded before
    for (const GameRecord& game : run.games) {
      seen.push_back(known(c, game.key));
      // Counts only an unbroken start: known, known, new, known gives 2.
      if (seen.back() && leading + 1 == seen.size()) {
        ++leading;
      }
    }
    Recorded recorded;
    if (leading > 0) {
      // The last leading game decides, as the first ones may belong to another run that started
      // alike.
      recorded.run = seen[leading - 1]->run;
    }
    // When every game is known nothing is written, and the stored replay stays even if this one
    // differs.
    if (leading < run.games.size()) {
      // The replay goes on from a recorded run when it holds that run's last game; else it is
      // a run of its own from there (both may start alike).
      bool extends = false;
      if (leading > 0) {
        const SqlRows last = c.query(
            "SELECT key FROM games WHERE run = $1 ORDER BY game DESC LIMIT 1", {recorded.run});
        // With games 1 to 3 stored, a replay of 1 to 5 contains game 3 and extends the run; one
        // that shares only 1 and 2 does not.
        for (std::size_t i = 0; i < leading && !last.empty(); ++i) {
          extends = extends || run.games[i].key == last[0][0];
        }
      }
      if (extends) {
        c.query("UPDATE runs SET replay = $1, updated = $2 WHERE id = $3",
                {run.replay, now, recorded.run});
      } else {
        recorded.run = newRunName();
        recorded.newRun = true;
        c.query(
            "INSERT INTO runs (id, replay, clock, received, updated) VALUES ($1, $2, $3, $4, $4)",
            {recorded.run, run.replay, std::int64_t{run.startSecondOfDay}, now});
      }
      // Games already known keep their run and `seq`; only the others are inserted.
      for (std::size_t i = 0; i < run.games.size(); ++i) {
        if (seen[i]) {
          continue;
        }
        const GameRecord& g = run.games[i];
        const SqlRows added = c.query(
            "INSERT INTO games (run, game, key, initials, score, level, ticks, ended, recorded) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING seq",
            {recorded.run, std::int64_t{g.game}, g.key, g.initials, g.score, std::int64_t{g.level},
             g.ticks, g.endedMillis, now});
        // Filled in so that the ranking below finds a `seq` for every game, old or new.
        seen[i] = KnownGame{recorded.run, g.game, number(added.at(0).at(0))};
        ++recorded.added;
      }
    }
    for (std::size_t i = 0; i < run.games.size(); ++i) {
      const GameRecord& g = run.games[i];
      // Counts the games ahead in the order `table` uses. With scores 900, 700 and 700, the later
      // 700 has two ahead and ranks 3. Games just inserted count too, being in the same
      // transaction.
      const SqlRows ahead =
          c.query("SELECT COUNT(*) FROM games WHERE score > $1 OR (score = $1 AND seq < $2)",
                  {g.score, seen[i]->seq});
      recorded.games.push_back(
          RankedGame{g.game, g.initials, g.score, g.level, g.ticks, number(ahead.at(0).at(0)) + 1});
    }
    return recorded;
  }

  ConnectionPool pool_;
};

}  // namespace

// The order matters: `games` references `runs`, and the index needs `games`. The unique key is
// what keeps a game from being stored twice, and the index follows the table's sort order.
std::vector<std::string> schemaStatements(std::string_view gameNumbering) {
  return {
      "CREATE TABLE IF NOT EXISTS runs ("
      " id TEXT PRIMARY KEY,"
      " replay TEXT NOT NULL,"
      " clock INTEGER NOT NULL,"
      " received TEXT NOT NULL,"
      " updated TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS games (" + std::string(gameNumbering) +
          ","
          " run TEXT NOT NULL REFERENCES runs (id),"
          " game INTEGER NOT NULL,"
          " key TEXT NOT NULL UNIQUE,"
          " initials TEXT NOT NULL,"
          " score BIGINT NOT NULL,"
          " level INTEGER NOT NULL,"
          " ticks BIGINT NOT NULL,"
          " ended BIGINT NOT NULL,"
          " recorded TEXT NOT NULL,"
          " UNIQUE (run, game))",
      "CREATE INDEX IF NOT EXISTS games_in_order ON games (score DESC, seq)",
  };
}

std::unique_ptr<Store> sqlStore(SqlConnect connect, int connections) {
  return std::make_unique<SqlStore>(std::move(connect), connections);
}

}  // namespace vorlix
