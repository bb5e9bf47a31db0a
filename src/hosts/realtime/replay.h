#pragma once

// Every run in the window (and in the web page) is written down as it goes: a script of the
// player's keys at their virtual times that vorlix-headless plays again exactly, with the options
// and the high-score table the run started from, and a comment line for each game as it ends.
// Replays live in the replays folder beside the high-score table; the newest runs are kept, and
// every run that set a personal high.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game.h"
#include "hosts/results/game_ends.h"
#include "hosts/script/script.h"

namespace vorlix {

// The folder of the replays, beside the high-score table.
inline constexpr std::string_view kReplaysFolderName = "replays";

// What a replay starts with.
struct ReplayStart {
  std::string folder;    // where replays go (made when missing, in a folder that is there)
  std::tm startLocal{};  // the date and time the run started, for the file's name
  int startSecondOfDay = 0;
  std::int64_t tickMicros = 0;
  int modelByte = 0xFF;
  StartingScores scores;
};

// The table a run starts from: the bytes of the file in `directory`, or none.
StartingScores startingScores(const std::string& directory);

// Where the runs' replays are kept: the replays folder of the data folder.
std::string replaysFolder(const std::string& dataFolder);

// The local date and time now, to the whole second: when a run starts.
std::tm localNow();
// Seconds since midnight at `t`: the time of day the game's clock starts from.
int secondOfDay(const std::tm& t);

class ReplayRecorder {
 public:
  static constexpr int kKeptRuns = 100;
  // Hears the line (without its end) that says why the replay is not kept, or ends early.
  using Trouble = std::function<void(const std::string& line)>;

  // A run that no key ever reaches keeps no replay: the file is started with the first key that
  // enters the game, after making room (the oldest runs beyond the newest kKeptRuns go, runs
  // with a personal high stay). A replay that cannot be written never disturbs play: one line
  // to `trouble`, and nothing more is tried.
  ReplayRecorder(const ReplayStart& start, Trouble trouble);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Keys as they enter the game's keyboard buffer; kept until the game ends.
  void keysEntered(std::int64_t millis, const std::vector<Key>& keys);
  // Looked at whenever the game waits for a key: a game that has ended since the last look is
  // written down, with everything before it, at once.
  // True when a game had ended and is now in the file.
  bool noticeGame(const Game& g, std::int64_t millis);
  // The run set a personal high: it is kept whatever comes after it.
  void personalHigh();
  // Writes what is still kept back (the program ends). A run cut short (the window closed, the
  // program stopped by a signal) ends with an `end` at `endMillis`, the moment it stopped, so
  // that it plays again only up to there.
  void finish(std::optional<std::int64_t> endMillis = std::nullopt);

  // The replay's file; empty before the first key, or when it could not be made.
  const std::string& path() const { return path_; }
  // How many times the file has been written to so far: a host that keeps the folder
  // elsewhere as well (a browser's storage) copies it again when this grows.
  std::uint64_t writes() const { return writes_; }

 private:
  // Starts the file, once; false when there is none to write to.
  bool begin();
  // Writes what waits in pending_ to the file.
  void writePending();
  // Tells `trouble_` what became of the replay (`outcome`) and why, and writes no more.
  void fail(const std::string& what, std::string_view outcome = "the replay is not kept");

  Trouble trouble_;
  std::string folder_;
  std::string baseName_;
  std::string header_;  // the options and the starting table, the file's first lines
  bool begun_ = false;
  bool finished_ = false;
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;        // the file's whole lines
  std::size_t headerSize_ = 0;  // of them the options and the starting table
  std::string pending_;         // lines not written yet
  GameEnds ends_;
  bool kept_ = false;
  std::uint64_t writes_ = 0;
};

// The recorder of a live run that keeps its files in `dataFolder` and started at `startLocal`
// (`startSecondOfDay` on the game's clock): its replay goes to the replays folder there, with the
// table the run starts from. Trouble with it is told on standard error.
std::unique_ptr<ReplayRecorder> recordRun(const std::string& dataFolder, const std::tm& startLocal,
                                          int startSecondOfDay, int modelByte);

}  // namespace vorlix
