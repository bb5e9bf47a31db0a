// The store on SQLite: one file, WAL mode so that the table is read while a run is written,
// and every commit synced to disk before it returns.

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>

#include "store/sql.h"

namespace vorlix {

namespace {

class SqliteConnection final : public SqlConnection {
 public:
  // Writers of one file take turns at `writing`, in the order they come, rather than retry
  // on SQLite's busy handler, which sleeps and lets late comers pass.
  SqliteConnection(const std::string& path, std::shared_ptr<std::mutex> writing)
      : writing_(std::move(writing)) {
    const int opened =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + why);
    }
    // Writers queue for each other rather than fail at once.
    sqlite3_busy_timeout(db_, 30'000);
    run("PRAGMA journal_mode = WAL");
    run("PRAGMA synchronous = FULL");
  }
  ~SqliteConnection() override { sqlite3_close(db_); }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // One writer at a time holds the whole file, so the lock's name is not needed.
  void beginWriting(const std::string& /*lock*/) override {
    turn_ = std::unique_lock(*writing_);
    run("BEGIN IMMEDIATE");
  }
  void commit() override {
    run("COMMIT");
    turn_ = {};
  }
  void rollback() override {
    if (sqlite3_get_autocommit(db_) == 0) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    turn_ = {};
  }

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
      throw failure("cannot prepare a statement");
    }
    Finalized finalized{statement};
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string name = "$" + std::to_string(i + 1);
      const int index = sqlite3_bind_parameter_index(statement, name.c_str());
      if (index == 0) {
        continue;
      }
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        sqlite3_bind_int64(statement, index, *n);
      } else {
        const std::string& text = std::get<std::string>(params[i]);
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
      }
    }
    SqlRows rows;
    for (;;) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) {
        return rows;
      }
      if (step != SQLITE_ROW) {
        throw failure("a statement failed");
      }
      auto& row = rows.emplace_back();
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        row.emplace_back(text != nullptr
                             ? std::string(text, static_cast<std::size_t>(
                                                     sqlite3_column_bytes(statement, column)))
                             : std::string());
      }
    }
  }

  void run(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw failure(sql);
    }
  }

 private:
  struct Finalized {
    explicit Finalized(sqlite3_stmt* s) : statement(s) {}
    sqlite3_stmt* statement;
    ~Finalized() { sqlite3_finalize(statement); }
    Finalized(const Finalized&) = delete;
    Finalized& operator=(const Finalized&) = delete;
  };

  StoreError failure(const std::string& what) const {
    return StoreError("sqlite: " + what + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  std::shared_ptr<std::mutex> writing_;
  std::unique_lock<std::mutex> turn_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
  auto writing = std::make_shared<std::mutex>();
  {
    SqliteConnection first(path, writing);
    first.beginWriting("schema");
    for (const std::string& statement : schemaStatements("seq INTEGER PRIMARY KEY")) {
      first.query(statement, {});
    }
    first.commit();
  }
  // Readers never wait for the writer in WAL mode; writers wait for each other.
  return sqlStore([path, writing] { return std::make_unique<SqliteConnection>(path, writing); },
                  16);
}

}  // namespace vorlix
