#pragma once

// Every run in the window is written down as it goes: a script of the player's keys at their
// virtual times that vorlix-headless plays again exactly, with the options and the high-score
// table the run started from, and a comment line for each game as it ends. Replays live in the
// replays folder of the player's data folder; the newest runs are kept, and every run that set a
// personal high.

#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "flow/game.h"
#include "hosts/script/script.h"

namespace vorlix {

// What a replay starts with.
struct ReplayStart {
  std::string folder;    // where replays go (made when missing)
  std::tm startLocal{};  // the date and time the run started, for the file's name
  int startSecondOfDay = 0;
  std::int64_t tickMicros = 0;
  int modelByte = 0xFF;
  StartingScores scores;
};

// The table a run starts from: the bytes of the file in `directory`, or none.
StartingScores startingScores(const std::string& directory);

class ReplayRecorder {
 public:
  static constexpr int kKeptRuns = 100;

  // Makes room (the oldest runs beyond the newest kKeptRuns go, runs with a personal high
  // stay) and starts the file. A replay that cannot be written never disturbs play: one line
  // on `errors`, and nothing more is tried.
  ReplayRecorder(const ReplayStart& start, std::ostream& errors);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Keys as they enter the game's keyboard buffer; kept until the game ends.
  void keysEntered(std::int64_t millis, const std::vector<Key>& keys);
  // Looked at whenever the game waits for a key: a game that has ended since the last look is
  // written down, with everything before it, at once.
  void noticeGame(const Game& g, std::int64_t millis);
  // The run set a personal high: it is kept whatever comes after it.
  void personalHigh();
  // Writes what is still kept back (the program ends).
  void finish();

  const std::string& path() const { return path_; }

 private:
  void write(const std::string& text);
  void fail(const std::string& what);

  std::ostream& errors_;
  std::string folder_;
  std::string path_;
  int fd_ = -1;
  std::string pending_;  // lines not written yet
  std::int64_t reportedTicks_ = 0;
  int games_ = 0;
  bool kept_ = false;
};

}  // namespace vorlix
