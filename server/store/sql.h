#pragma once

// The store's logic in SQL, the same on every database: a connection to one is all a database
// adds.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/store.h"

namespace vorlix {

using SqlValue = std::variant<std::int64_t, std::string>;
// Rows of columns, each as text.
using SqlRows = std::vector<std::vector<std::string>>;

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // A transaction that writes. Those begun with the same `lock` wait for each other, on every
  // server sharing the database.
  virtual void beginWriting(const std::string& lock) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // A statement with $1, $2, ... standing for `params`; its rows.
  virtual SqlRows query(std::string_view sql, const std::vector<SqlValue>& params) = 0;
};

using SqlConnect = std::function<std::unique_ptr<SqlConnection>()>;

// The tables, the same on every database but for the column that numbers the games in the
// order they were recorded (`gameNumbering`: its type and key).
std::vector<std::string> schemaStatements(std::string_view gameNumbering);

// A store on connections that `connect` opens, at most `connections` at once, each used by
// one thread at a time.
std::unique_ptr<Store> sqlStore(SqlConnect connect, int connections);

}  // namespace vorlix
