/*
 * Recognises a finished game from the game's state and carries its result to a line of text and
 * back. The writer and the reader share one fixed order of words and numbers, so a change to one
 * needs the same change in the other. Reading eats the line from the front: each helper shortens
 * the view only when it succeeds.
 */
#include "hosts/results/game_ends.h"

#include <algorithm>
#include <cstdio>

namespace vorlix {

namespace {

// The next word of `rest` as a whole number, which may be negative.
std::optional<std::int64_t> takeNumber(std::string_view& rest) {
  // The scan stops at 18 characters, sign included, so the value cannot overflow 64 bits. Digits
  // beyond that stay in `rest`, where the next expected word, or the check for the line's end,
  // fails on them.
  std::size_t n = rest.starts_with('-') ? 1 : 0;
  const std::size_t digitsFrom = n;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9' && n < 18) {
    ++n;
  }
  if (n == digitsFrom) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (std::size_t i = digitsFrom; i < n; ++i) {
    value = value * 10 + (rest[i] - '0');
  }
  rest.remove_prefix(n);
  return digitsFrom == 1 ? -value : value;
}

bool takeWord(std::string_view& rest, std::string_view word) {
  if (!rest.starts_with(word)) {
    return false;
  }
  rest.remove_prefix(word.size());
  return true;
}

}  // namespace

std::optional<EndedGame> GameEnds::notice(const Game& g, std::int64_t millis) {
  // An unchanged tick count means the same finished game is still waiting for a key; without this
  // test it would be counted again at every look.
  if (g.flow.livesLeft >= 0 || g.flow.ticks == reportedTicks_) {
    return std::nullopt;
  }
  reportedTicks_ = g.flow.ticks;
  EndedGame game;
  game.number = ++games_;
  game.millis = millis;
  game.initials = g.frontEnd.playerInitials;
  game.score = static_cast<double>(g.flow.score);
  game.level = g.flow.level;
  game.ticks = g.flow.ticks;
  return game;
}

std::string endedGameLine(const EndedGame& game) {
  char line[160];
  // The score is printed without decimals because takeNumber reads digits only.
  std::snprintf(line, sizeof line, "# game %d ended at %lld: %s score %.0f level %d ticks %lld\n",
                game.number, static_cast<long long>(game.millis), game.initials.c_str(), game.score,
                game.level, static_cast<long long>(game.ticks));
  return line;
}

std::optional<EndedGame> readEndedGameLine(std::string_view line) {
  EndedGame game;
  std::optional<std::int64_t> number;
  std::optional<std::int64_t> millis;
  // The steps depend on && running from left to right: each one starts where the one before it
  // stopped.
  if (!takeWord(line, "# game ") || !(number = takeNumber(line)) || !takeWord(line, " ended at ") ||
      !(millis = takeNumber(line)) || !takeWord(line, ": ")) {
    return std::nullopt;
  }
  // Initials are three characters, any but a double quote (a blank among them).
  if (line.size() < 3 || !std::all_of(line.begin(), line.begin() + 3,
                                      [](char c) { return c >= ' ' && c <= '~' && c != '"'; })) {
    return std::nullopt;
  }
  game.initials = std::string(line.substr(0, 3));
  line.remove_prefix(3);
  if (!takeWord(line, " score ")) {
    return std::nullopt;
  }
  std::optional<std::int64_t> score;
  std::optional<std::int64_t> level;
  std::optional<std::int64_t> ticks;
  if (!(score = takeNumber(line)) || !takeWord(line, " level ") || !(level = takeNumber(line)) ||
      !takeWord(line, " ticks ") || !(ticks = takeNumber(line)) || !line.empty()) {
    return std::nullopt;
  }
  game.number = static_cast<int>(*number);
  game.millis = *millis;
  game.score = static_cast<double>(*score);
  game.level = static_cast<int>(*level);
  game.ticks = *ticks;
  return game;
}

}  // namespace vorlix
