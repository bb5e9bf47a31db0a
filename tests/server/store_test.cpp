// The store, the same on SQLite and on PostgreSQL: a game is recorded once whoever sends it,
// a longer recording goes on under its run, the table's order is the game's own.

#include "store/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pqxx/pqxx>
#include <thread>

#include "support/scratch_directory.h"

namespace vorlix {
namespace {

// PostgreSQL is tested where the test is handed a server (tests/server/with_postgres.sh).
std::vector<std::string> storeKinds() {
  std::vector<std::string> kinds = {"sqlite"};
  if (std::getenv("VORLIX_TEST_POSTGRES") != nullptr) {
    kinds.emplace_back("postgresql");
  }
  return kinds;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      store_ = openSqliteStore(scratch_.path() + "/vorlix.sqlite");
      return;
    }
    const std::string url = std::getenv("VORLIX_TEST_POSTGRES");
    {
      pqxx::connection c(url);
      pqxx::work w(c);
      w.exec("DROP TABLE IF EXISTS games, runs");
      w.commit();
    }
    store_ = openPostgresStore(url);
  }

  Store& store() { return *store_; }

  ScratchDirectory scratch_{"vorlix-store"};
  std::unique_ptr<Store> store_;
};

GameRecord game(int number, std::int64_t score, const std::string& key) {
  return GameRecord{number, "ABC", score, 1, 100 * number, 1000 * number, key};
}

RunRecord run(std::vector<GameRecord> games, std::string replay = "replay") {
  return RunRecord{std::move(replay), 43200, std::move(games)};
}

TEST_P(StoreTest, RecordsARunOnceAndItsLaterGamesUnderIt) {
  const Recorded first = store().record(run({game(1, 50, "a1")}, "short"), "2026-12-25T21:14:30Z");
  EXPECT_TRUE(first.newRun);
  EXPECT_EQ(first.added, 1);
  ASSERT_EQ(first.games.size(), 1U);
  EXPECT_EQ(first.games[0].rank, 1);

  // The same run again records nothing.
  const Recorded again = store().record(run({game(1, 50, "a1")}, "short"), "2026-12-25T21:15:00Z");
  EXPECT_FALSE(again.newRun);
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.run, first.run);

  // A longer recording: its later games go on under the run, whose replay is the longer one.
  const Recorded longer =
      store().record(run({game(1, 50, "a1"), game(2, 300, "a2"), game(3, 10, "a3")}, "long"),
                     "2026-12-25T21:16:00Z");
  EXPECT_FALSE(longer.newRun);
  EXPECT_EQ(longer.added, 2);
  EXPECT_EQ(longer.run, first.run);
  ASSERT_EQ(longer.games.size(), 3U);
  EXPECT_EQ(longer.games[0].rank, 2);
  EXPECT_EQ(longer.games[1].rank, 1);
  EXPECT_EQ(longer.games[2].rank, 3);
  EXPECT_EQ(store().replay(first.run), "long");

  const std::vector<TableRow> table = store().table(10);
  ASSERT_EQ(table.size(), 3U);
  EXPECT_EQ(table[0].score, 300);
  EXPECT_EQ(table[0].game, 2);
  EXPECT_EQ(table[0].run, first.run);
  EXPECT_EQ(table[0].date, "2026-12-25T21:16:00Z");
  EXPECT_EQ(table[1].date, "2026-12-25T21:14:30Z");
  EXPECT_EQ(store().table(1).size(), 1U);
}

TEST_P(StoreTest, AReplayThatGoesAnotherWayIsARunOfItsOwn) {
  const Recorded first = store().record(run({game(1, 50, "b1"), game(2, 60, "b2")}), "t1");
  // The same first game, then another second: only the new game is recorded, as a new run.
  const Recorded other = store().record(run({game(1, 50, "b1"), game(2, 70, "c2")}), "t2");
  EXPECT_TRUE(other.newRun);
  EXPECT_NE(other.run, first.run);
  EXPECT_EQ(other.added, 1);
  const std::vector<TableRow> table = store().table(10);
  ASSERT_EQ(table.size(), 3U);
  EXPECT_EQ(table[0].run, other.run);
  EXPECT_EQ(table[0].game, 2);
}

TEST_P(StoreTest, EqualScoresRankInTheOrderTheyCame) {
  // As in the game's own table, a score that only equals one already there goes below it.
  store().record(run({game(1, 100, "d1")}), "t1");
  const Recorded second = store().record(run({game(1, 100, "e1")}), "t2");
  const Recorded best = store().record(run({game(1, 150, "f1")}), "t3");
  const Recorded third = store().record(run({game(1, 100, "g1")}), "t4");
  EXPECT_EQ(best.games[0].rank, 1);
  EXPECT_EQ(second.games[0].rank, 2);  // when it came
  EXPECT_EQ(third.games[0].rank, 4);
  const std::vector<TableRow> table = store().table(10);
  ASSERT_EQ(table.size(), 4U);
  EXPECT_EQ(table[1].date, "t1");
  EXPECT_EQ(table[2].date, "t2");
  EXPECT_EQ(table[3].date, "t4");
}

TEST_P(StoreTest, RemovesARunWithItsGames) {
  const Recorded r = store().record(run({game(1, 5, "h1"), game(2, 6, "h2")}), "t1");
  EXPECT_TRUE(store().remove(r.run));
  EXPECT_FALSE(store().remove(r.run));
  EXPECT_FALSE(store().replay(r.run));
  EXPECT_TRUE(store().table(10).empty());
}

TEST_P(StoreTest, SendersAtOnceRecordEachGameOnce) {
  constexpr int kSenders = 8;
  std::vector<Recorded> answers(kSenders * 2);
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.emplace_back([this, i, &answers] {
      // Each sends the same run, and a run of its own.
      answers[i] = store().record(run({game(1, 40, "same1"), game(2, 45, "same2")}), "t");
      answers[kSenders + i] = store().record(run({game(1, i, "own" + std::to_string(i))}), "t");
    });
  }
  for (std::thread& t : senders) {
    t.join();
  }
  int newRuns = 0;
  for (int i = 0; i < kSenders; ++i) {
    newRuns += answers[i].newRun ? 1 : 0;
    EXPECT_EQ(answers[i].run, answers[0].run);
    EXPECT_TRUE(answers[kSenders + i].newRun);
  }
  EXPECT_EQ(newRuns, 1);
  EXPECT_EQ(store().table(100).size(), 2U + kSenders);
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::ValuesIn(storeKinds()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vorlix
