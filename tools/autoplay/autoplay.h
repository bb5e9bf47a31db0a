#pragma once

// The automatic player and the soak: a simple, deterministic player for the headless backend
// that paints the unpainted lines and runs from the seeker, and a run of many games with it
// that checks the game's invariants after every tick.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "flow/game.h"

namespace vorlix {

// Chooses the key of the next tick from what it can see: the board on the screen, the ledger
// and the places of the man and the seeker. The same seed and the same game give the same keys.
class AutoPlayer {
 public:
  explicit AutoPlayer(std::uint32_t seed);

  // The key that starts a screen (the board is freshly drawn).
  Key startKey(const Game& g);
  // The key to press before the next tick; none lets the man keep his last key.
  std::optional<Key> nextKey(const Game& g);
  // A player who gives up walks into the seeker; the game then ends soon.
  void setGivenUp(bool givenUp) { givenUp_ = givenUp; }

 private:
  struct Plan;
  std::uint32_t random();
  bool chance(std::uint32_t oneIn) { return random() % oneIn == 0; }
  // The direction to take from the crossing the man stands on.
  int chooseAtCrossing(const Game& g, const Plan& plan);
  // Between crossings: 0 to keep going, a direction to turn back, or -1 to cut a gap.
  int reactBetweenCrossings(const Game& g, const Plan& plan);

  std::uint32_t state_;
  bool givenUp_ = false;
};

struct SoakOptions {
  std::int64_t ticks = 5000;  // ticks of play in all
  std::uint32_t seed = 1;
  // Game k starts at startLevels[k % size()] (the runner's start-level aid); {1}: every game
  // starts at level 1.
  std::vector<int> startLevels{1};
  // After this many screens of a game the player gives up, so that the game ends (0: never).
  int screensPerGame = 0;
  // Where the high-score file goes; empty: a fresh temporary directory, removed afterwards.
  std::string directory;
  // Runs after every tick, before the checks (tests use it to break an invariant on purpose).
  std::function<void(Game&)> afterTick;
};

struct SoakReport {
  std::int64_t ticks = 0;
  int games = 0;
  int screens = 0;
  int screensCompleted = 0;
  int menLost = 0;
  int gaps = 0;
  int completions = 0;
  int litCompletions = 0;
  int highestLevel = 0;
  float bestScore = 0;
  std::set<int> levels;  // every level a screen was played on
  // The first invariant that broke, or the service error that stopped the game; empty when
  // every check held.
  std::string failure;
  std::int64_t failureTick = -1;
};

// Plays games on the headless backend until `options.ticks` ticks have run or a check fails.
// After every tick: the man and the seeker stand on the lattice of their steps, on lines inside
// the board; `boxesLeft` is the number of ledger entries above 0; no entry rises; the ON sign is
// shown exactly while a gap is open; and the score is 50 per ordinary completion plus 100 per
// lit completion minus 5 per gap opened in this game.
SoakReport runSoak(const SoakOptions& options);

// One line per figure, for people.
std::string describeSoak(const SoakReport& report);

}  // namespace vorlix
