#pragma once

// A submitted replay, checked and played again by the server with the game itself: what the
// shared table records of a run is what this play gives, never what the replay says of itself.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hosts/results/game_ends.h"
#include "hosts/script/run_options.h"
#include "hosts/script/script.h"

namespace vorlix {

struct PlayLimits {
  // Game time a replay may take, to its last line and in its play: six virtual hours.
  std::int64_t longestMillis = std::int64_t{6} * 3600 * 1000;
  // Processor time one play may take (a six-hour replay takes well under two seconds).
  std::chrono::milliseconds processorTime{30'000};
};

// A game that ended in the replay, as the server's play gave it.
struct PlayedGame {
  EndedGame ended;
  // The game's name: the digest of the run's start, every key before its end and its number,
  // in hexadecimal. The same game in a longer recording of its run has the same name.
  std::string key;
};

struct VerifiedRun {
  RunnerOptions options;  // as the replay's options line gives them
  std::vector<PlayedGame> games;
  // Where the replay's own comments tell of a game other than the play gave, one line each.
  std::vector<std::string> mismatches;
};

// Why a replay is not taken: the HTTP status (400 not a replay, 422 a replay of no game the
// table takes) and the message.
struct Refusal {
  int status = 400;
  std::string message;
};

// Reads the replay `text` (plain text, as the recorder writes it), checks that it is a legal
// game (the game's own tick period, every game from level 1, nothing but keys and its end) and
// plays it on the headless host within `limits`. Files the game writes go to a scratch folder
// of their own, removed afterwards.
std::variant<VerifiedRun, Refusal> verifyReplay(std::string_view text, const PlayLimits& limits);

}  // namespace vorlix
