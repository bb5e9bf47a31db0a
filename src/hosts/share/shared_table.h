#pragma once

// The shared table a window sends its runs to: a server (vorlix-server) that plays each replay
// again and keeps the games that end in it. A run is sent whole after each of its games ends, on
// a thread of its own so play is never held up; a run the server has not taken yet is kept in a
// list beside the replays and sent again on the next start.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlix {

// One game of a run as the shared table recorded it.
struct TableGame {
  int game = 0;
  std::string initials;
  std::int64_t score = 0;  // the table's scores are whole numbers
  int level = 0;
  int rank = 0;
  // What `vorlix --submit` says of it: "game 1: ABC score 50 level 1: rank 7".
  std::string line() const;
};

// What became of a replay sent to the shared table.
struct TableAnswer {
  enum class Outcome {
    Taken,    // recorded (or known already): `games` holds every game that ended in it
    Refused,  // the table will never take it (not a replay, not a legal game): `reason` says why
    Later,    // the table was not reached, or asked to be asked again later: keep the run
  };
  Outcome outcome = Outcome::Later;
  std::vector<TableGame> games;
  std::string reason;
  // The one line a player is told: "shared table: rank 12", "shared table: refused: ...".
  std::string notice() const;
};

// The server's address as the settings name it ("https://table.example.org"): only http and
// https, nothing after the host but a path. The message when it is not one.
std::optional<std::string> checkServerUrl(const std::string& url);

// Sends `replay` to the shared table at `server` and waits for its answer (a few seconds at most
// for the connection, half a minute for the whole). `stop`, when it turns true, gives up at once
// (the answer is Later).
TableAnswer submitReplay(const std::string& server, const std::string& replay,
                         const std::atomic<bool>* stop = nullptr);

// A replay file's text as the table takes it; the message when it cannot be read.
std::optional<std::string> readReplayFile(const std::string& path, std::string& text);

// The runs not taken by the shared table yet: their replays' paths, one a line, in a file.
class UnsentRuns {
 public:
  explicit UnsentRuns(std::string file) : file_(std::move(file)) {}
  std::vector<std::string> paths() const;
  void add(const std::string& path);
  void remove(const std::string& path);

 private:
  void write(const std::vector<std::string>& paths) const;
  std::string file_;
};

// Sends runs to the shared table on a thread of its own. `told` hears each answer's notice, on
// that thread.
class SharedTableSender {
 public:
  using Told = std::function<void(const std::string& notice)>;

  // `unsentFile` keeps the runs not taken yet; those it names already are sent first.
  SharedTableSender(std::string server, std::string unsentFile, Told told);
  // Gives up a transfer in flight at once: its run stays in the list for the next start.
  ~SharedTableSender();
  SharedTableSender(const SharedTableSender&) = delete;
  SharedTableSender& operator=(const SharedTableSender&) = delete;

  // A game of the run whose replay is at `path` has ended: the run is sent as it stands, and
  // with it every run still kept from before.
  void send(const std::string& path);
  // Waits until nothing is left to send or being sent (for tests and `--submit`), at most
  // `timeoutMillis`; true when nothing is left.
  bool waitIdle(std::int64_t timeoutMillis);

 private:
  void run();

  std::string server_;
  UnsentRuns unsent_;
  Told told_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  bool busy_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vorlix
