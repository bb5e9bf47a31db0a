// The store on PostgreSQL: the same schema and statements as on SQLite, so that several
// servers share one table. Writers of the same run wait for each other by an advisory lock
// named after it.

#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "store/sql.h"

namespace vorlix {

namespace {

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& url) try : connection_(url) {
  } catch (const std::exception& e) {
    // The message may hold the address, never the password; the URL itself is not repeated.
    throw StoreError(std::string("cannot connect to PostgreSQL: ") + e.what());
  }

  void beginWriting(const std::string& lock) override {
    work_.emplace(connection_);
    query("SELECT pg_advisory_xact_lock(hashtext($1))", {lock});
  }
  void commit() override {
    guarded([&] { work_->commit(); });
    work_.reset();
  }
  void rollback() override { work_.reset(); }

  SqlRows query(std::string_view sql, const std::vector<SqlValue>& params) override {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const SqlValue& value : params) {
      texts.push_back(std::holds_alternative<std::int64_t>(value)
                          ? std::to_string(std::get<std::int64_t>(value))
                          : std::get<std::string>(value));
    }
    SqlRows rows;
    guarded([&] {
      std::optional<pqxx::work> alone;
      pqxx::transaction_base& t =
          work_ ? static_cast<pqxx::transaction_base&>(*work_) : alone.emplace(connection_);
      const pqxx::result result =
          t.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(texts));
      for (const auto& r : result) {
        auto& row = rows.emplace_back();
        for (const auto& field : r) {
          row.emplace_back(field.is_null() ? std::string() : field.c_str());
        }
      }
      if (alone) {
        alone->commit();
      }
    });
    return rows;
  }

 private:
  template <typename Work>
  static void guarded(Work work) {
    try {
      work();
    } catch (const std::exception& e) {
      throw StoreError(std::string("postgresql: ") + e.what());
    }
  }

  pqxx::connection connection_;
  std::optional<pqxx::work> work_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) {
  {
    PostgresConnection first(url);
    // Servers starting together make the tables one at a time.
    first.beginWriting("vorlix schema");
    for (const std::string& statement :
         schemaStatements("seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")) {
      first.query(statement, {});
    }
    first.commit();
  }
  return sqlStore([url] { return std::make_unique<PostgresConnection>(url); }, 16);
}

}  // namespace vorlix
