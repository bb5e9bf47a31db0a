// The shared table's submission handler with any body. No crash, no hang; every answer is one
// the API names, with a JSON body that says what became of the run or why it was refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "http/api.h"
#include "support/scratch_directory.h"

namespace {

struct Table {
  vorlix::ScratchDirectory folder{"vorlix-fuzz-table"};
  std::unique_ptr<vorlix::Store> store = vorlix::openSqliteStore(folder.path() + "/vorlix.sqlite");
  std::unique_ptr<vorlix::Api> api;
  Table() {
    vorlix::ApiOptions options;
    options.runsPerMinute = 100'000'000;
    options.limits.processorTime = std::chrono::milliseconds(1000);
    api = std::make_unique<vorlix::Api>(*store, options);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Table table;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const vorlix::Answer answer = table.api->submit(body, "192.0.2.1");
  const auto json = nlohmann::json::parse(answer.body, nullptr, false);
  switch (answer.status) {
    case 200:
    case 201:
      if (!json.is_object() || !json.contains("run") || json["games"].empty()) {
        std::abort();
      }
      break;
    case 400:
    case 413:
    case 422:
      if (!json.is_object() || !json["error"].is_string()) {
        std::abort();
      }
      if (answer.status == 400 && !std::string(json["error"]).starts_with("line ")) {
        std::abort();
      }
      break;
    default:
      std::abort();
  }
  return 0;
}
