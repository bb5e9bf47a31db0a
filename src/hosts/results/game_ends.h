#pragma once

// The games a run has ended, noticed the same way wherever a run is played: a game has ended
// when the game waits for a key with its last man lost and ticks run since the last game that
// was noticed. A replay writes a comment line for each (`endedGameLine`), which people and tools
// may read back (`readEndedGameLine`); nothing that plays a replay takes its results from there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "flow/game.h"

namespace vorlix {

struct EndedGame {
  int number = 0;           // the run's first game is 1
  std::int64_t millis = 0;  // virtual milliseconds since the run started, when it was noticed
  std::string initials;
  double score = 0;
  int level = 0;
  std::int64_t ticks = 0;  // ticks of play since the run started
  friend bool operator==(const EndedGame&, const EndedGame&) = default;
};

class GameEnds {
 public:
  // Looked at whenever the game waits for a key: the game that has ended since the last look,
  // if one has.
  std::optional<EndedGame> notice(const Game& g, std::int64_t millis);
  int count() const { return games_; }

 private:
  std::int64_t reportedTicks_ = 0;
  int games_ = 0;
};

// "# game 1 ended at 81234: ABC score 1250 level 3 ticks 1402", with its line feed.
std::string endedGameLine(const EndedGame& game);
// The game a line written by endedGameLine tells of (without its line feed); none for any
// other line.
std::optional<EndedGame> readEndedGameLine(std::string_view line);

}  // namespace vorlix
