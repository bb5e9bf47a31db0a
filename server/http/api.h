#pragma once

// The shared table's API, apart from the HTTP server that carries it: each route is a call that
// takes what the request brings and gives the answer, so that tests and the fuzzer call them
// directly.
//
//   POST   /api/runs          a replay as the recorder writes it; its games played and recorded
//   GET    /api/table?limit=N the best games
//   GET    /api/runs/ID       a run's replay, as sent
//   DELETE /api/runs/ID       removes a run (the admin token)
//   GET    /                  the table as a page

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/guards.h"
#include "play/verify.h"
#include "store/store.h"

namespace vorlix {

struct Answer {
  int status = 200;
  std::string type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ApiOptions {
  PlayLimits limits;
  int runsPerMinute = 30;
  int players = 1;                        // replays played at once
  int waiting = 4;                        // replays waiting for a player; more are turned away
  std::optional<std::string> adminToken;  // none: no run can be removed
  bool pageServed = false;  // the table's rows link to watching their runs in the page
  // Hears a line for the server's log (never an address or a token).
  std::function<void(const std::string&)> log;
};

inline constexpr std::size_t kLongestReplay = std::size_t{1} << 20;

class Api {
 public:
  Api(Store& store, ApiOptions options);

  Answer submit(std::string_view body, const std::string& address);
  Answer table(const std::optional<std::string>& limit);
  Answer replay(const std::string& run);
  Answer remove(const std::string& run, std::string_view authorization);
  Answer page();

  // The JSON answer {"error": message}.
  static Answer error(int status, const std::string& message);

 private:
  void log(const std::string& line) const;

  Store& store_;
  ApiOptions options_;
  RateLimiter limiter_;
  PlayGate gate_;
};

// A run's name as the store gives them; anything else names no run.
bool isRunName(std::string_view text);
// The moment now in UTC, as the table gives its dates.
std::string utcNow();

}  // namespace vorlix
