#pragma once

// vorlix-server: the shared table over HTTP.

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace vorlix {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string dataFolder;                // SQLite: DIR/vorlix.sqlite
  std::optional<std::string> database;   // postgresql://...
  std::optional<std::string> webFolder;  // the page's files
  std::optional<std::string> adminTokenFile;
  std::optional<std::string> trustedProxy;  // whose X-Forwarded-For names the client
  int runsPerMinute = 30;
  int players = 0;  // 0: one a processor
  int waiting = 0;  // 0: four a player
  int threads = 0;  // 0: enough for every player, every waiting replay and readers besides
  bool help = false;
  bool version = false;
};

// The options, or the message for a bad command line.
std::variant<ServerOptions, std::string> parseServerOptions(const std::vector<std::string>& args);

extern const char* const kServerHelp;

// Runs the server until SIGINT or SIGTERM: 0 then, 2 for a bad command line, 1 when it cannot
// start (the database, the port). The log goes to `log`.
int runServer(const std::vector<std::string>& args, std::ostream& out, std::ostream& log);

}  // namespace vorlix
