/*
 * Plays a replay's keys through the real game on a headless host and reports the games that ended,
 * instead of believing what the replay says of them. verifyReplay checks the text, the options and
 * the events first, then plays in a scratch folder, then names the games and compares them with
 * the replay's comments. PlayHost collects the ended games and stops a play over its limits by
 * throwing. Exceptions are also how the program's end and the script's end leave the game loop.
 */
#include "play/verify.h"

#include <time.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "hosts/script/text.h"
#include "play/sha256.h"
#include "support/scratch_directory.h"

namespace vorlix {

namespace {

// Ends a play that goes beyond its limits.
struct PlayStopped {
  // Becomes the text of the 422 refusal when verifyReplay catches it.
  std::string message;
};

// Processor time of the calling thread alone, so neither waiting nor other replays played at the
// same moment count against a play.
std::chrono::nanoseconds threadProcessorTime() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The headless host, watching the game it plays for the games that end and for the limits.
class PlayHost final : public HeadlessHost {
 public:
  // The deadline is set here on this thread's clock, so the host has to be made on the thread that
  // plays. The limits are kept by reference and must outlive it.
  PlayHost(Options options, const PlayLimits& limits)
      : HeadlessHost(options),
        limits_(limits),
        processorDeadline_(threadProcessorTime() + limits.processorTime) {}

  void watch(const Game& g) { game_ = &g; }
  const std::vector<EndedGame>& ended() const { return ended_; }

  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override {
    // Ended games are looked for when the program waits for a key, and not before watch() has been
    // called.
    if (why == WaitReason::Key && game_ != nullptr) {
      if (std::optional<EndedGame> game = ends_.notice(*game_, nowMicros() / 1000)) {
        ended_.push_back(std::move(*game));
      }
    }
    checkLimits();
    HeadlessHost::waitUntil(why, untilMicros, keyboard);
  }
  void endTick() override {
    HeadlessHost::endTick();
    checkLimits();
  }
  // A table that cannot be saved in the scratch folder changes nothing the table records.
  void scoresSaved(std::string_view /*failure*/) override {}

 private:
  void checkLimits() {
    if (nowMicros() / 1000 > limits_.longestMillis) {
      throw PlayStopped{"the replay plays longer than " +
                        std::to_string(limits_.longestMillis / 3'600'000) + " hours of game time"};
    }
    // The processor's clock is asked now and then: a tick costs far less than asking.
    if (++checks_ % 256 == 0 && threadProcessorTime() > processorDeadline_) {
      throw PlayStopped{"the replay takes too long to play"};
    }
  }

  const PlayLimits& limits_;
  std::chrono::nanoseconds processorDeadline_;
  const Game* game_ = nullptr;
  GameEnds ends_;
  std::vector<EndedGame> ended_;
  std::uint64_t checks_ = 0;
};

// A replay is plain text: the first byte that is not, with its line.
std::optional<std::string> notPlainText(std::string_view text) {
  int line = 1;
  for (const char c : text) {
    // As a plain char a byte above 0x7F may be negative; the cast makes 0xC3 read as 195 in the
    // message.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      ++line;
    } else if (byte != '\t' && byte != '\r' && (byte < 0x20 || byte > 0x7E)) {
      return "line " + std::to_string(line) + ": byte " + std::to_string(byte) +
             " is not plain text";
    }
  }
  return std::nullopt;
}

// The script reader names its lines "script line N"; a replay's reader says "line N".
std::string asReplayLine(const std::string& message) {
  constexpr std::string_view kScript = "script ";
  return message.starts_with(kScript) ? message.substr(kScript.size()) : message;
}

// The words go in pairs of name and value, so every second one is checked as a name. Options that
// cannot be read or do not belong in a replay give 400; readable ones that do not fit the table,
// another tick or start level, give 422.
std::optional<Refusal> checkOptions(const std::vector<std::string>& words, RunnerOptions& options) {
  for (std::size_t i = 0; i < words.size(); i += 2) {
    const std::string& name = words[i];
    if (name != "--clock" && name != "--tick-ms" && name != "--start-level" &&
        name != "--model-byte") {
      return Refusal{400, "line 1: " + shownText(name) + " is not an option of a replay"};
    }
  }
  auto parsed = parseRunnerOptions(words, false);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    // Only the first line of the parser's message is passed on.
    return Refusal{400, "line 1: " + message->substr(0, message->find('\n'))};
  }
  options = std::get<RunnerOptions>(std::move(parsed));
  const std::int64_t ownTickMs = kTickMicros / 1000;
  if (options.tickMs != ownTickMs) {
    return Refusal{422, "line 1: a game for the table runs at the game's own tick of " +
                            std::to_string(ownTickMs) + " ms, not " +
                            std::to_string(options.tickMs)};
  }
  if (options.startLevel != 1) {
    return Refusal{422, "line 1: a game for the table starts at level 1, not " +
                            std::to_string(options.startLevel)};
  }
  return std::nullopt;
}

std::string hexBytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Two digits and the closing null. The cast keeps a negative char from printing as eight
    // digits.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

// Names every game: the digest of the run's start, then of each key pressed before the game's
// end (a key at its end or later cannot have changed it), then of its number.
void nameGames(const Script& script, const RunnerOptions& options, std::vector<PlayedGame>& games) {
  Sha256 run;
  run.add("vorlix run\nclock " + std::to_string(options.startSecondOfDay) + "\ntick " +
          std::to_string(options.tickMs) + "\nlevel " + std::to_string(options.startLevel) +
          "\nmodel " + std::to_string(options.modelByte.value_or(0xFF)) + "\nscores ");
  // A missing table is written as "-", which hexBytes never gives, so it differs from a table that
  // is there but empty.
  const bool noTable = !script.scores || script.scores->absent;
  run.add(noTable ? std::string("-") : hexBytes(script.scores->bytes));
  run.add("\n");
  // The iterator is not set back between games: each name covers the keys of the games before it
  // too. This relies on events and games both being in order of time.
  auto event = script.events.begin();
  for (PlayedGame& game : games) {
    // With games ending at 5000 and 9000, a key at 4999 goes into both names and a key at 5000
    // only into the second.
    for (; event != script.events.end() && event->timeMs < game.ended.millis; ++event) {
      for (const Key& key : event->keys) {
        run.add(std::to_string(event->timeMs) + " " + std::to_string(key.ch) + " " +
                std::to_string(key.scan) + "\n");
      }
    }
    // A copy takes the game's number, so the running digest holds nothing but the start and the
    // keys.
    Sha256 named = run;
    named.add("game " + std::to_string(game.ended.number) + "\n");
    game.key = named.hex();
  }
}

std::string told(const EndedGame& g) {
  char line[120];
  // The score is shown without a fraction, and a line over 119 characters is cut.
  std::snprintf(line, sizeof line, "%s score %.0f level %d ticks %lld", g.initials.c_str(), g.score,
                g.level, static_cast<long long>(g.ticks));
  return line;
}

// What the replay's comments say of its games beside what the play gave.
std::vector<std::string> mismatches(std::string_view text, const std::vector<PlayedGame>& games) {
  // A report only: what is found here goes along with the run and does not refuse it. Lines that
  // do not tell of an ended game are passed over.
  std::vector<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack a line break; then all the text is removed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::optional<EndedGame> said = readEndedGameLine(line);
    if (!said) {
      continue;
    }
    const auto n = static_cast<std::size_t>(said->number);
    // Game N is looked up at index N - 1, so 0, negative numbers and numbers beyond the list are
    // caught before the lookup.
    if (said->number < 1 || n > games.size()) {
      found.push_back("game " + std::to_string(said->number) + ": the replay says " + told(*said) +
                      ", and no such game ends in it");
    } else if (const EndedGame& played = games[n - 1].ended;
               played.initials != said->initials || played.score != said->score ||
               played.level != said->level || played.ticks != said->ticks) {
      found.push_back("game " + std::to_string(said->number) + ": the replay says " + told(*said) +
                      ", its play gives " + told(played));
    }
  }
  return found;
}

}  // namespace

// A Refusal means the replay is at fault; an exception means that the server could not set up the
// play, so the two must not be mixed.
std::variant<VerifiedRun, Refusal> verifyReplay(std::string_view text, const PlayLimits& limits) {
  if (std::optional<std::string> problem = notPlainText(text)) {
    return Refusal{400, *problem};
  }
  auto parsed = parseScript(text);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    return Refusal{400, asReplayLine(error->message)};
  }
  const Script& script = std::get<Script>(parsed);
  VerifiedRun run;
  if (std::optional<Refusal> refusal = checkOptions(script.options, run.options)) {
    return *refusal;
  }
  // These checks need no play, so a replay that fails them costs no scratch folder and no game.
  for (const ScriptEvent& event : script.events) {
    if (event.action == ScriptEvent::Action::Png || event.action == ScriptEvent::Action::Json) {
      return Refusal{400, "line " + std::to_string(event.line) +
                              ": a replay holds keys and its end, no png or json"};
    }
    if (event.timeMs > limits.longestMillis) {
      return Refusal{422, "line " + std::to_string(event.line) + ": the replay runs longer than " +
                              std::to_string(limits.longestMillis / 3'600'000) +
                              " hours of game time"};
    }
  }

  ScratchDirectory scratch("vorlix-play");
  if (scratch.path().empty()) {
    throw std::runtime_error("no scratch folder to play a replay in");
  }
  // A replay that names no starting scores begins with the table absent, the same case nameGames
  // writes as "-".
  const StartingScores noTable{true, {}};
  if (std::optional<std::string> problem =
          putStartingScores(script.scores.value_or(noTable), scratch.path())) {
    throw std::runtime_error(*problem);
  }
  HeadlessHost::Options hostOptions;
  hostOptions.startSecondOfDay = run.options.startSecondOfDay;
  hostOptions.tickMicros = run.options.tickMs * 1000;
  PlayHost host(hostOptions, limits);
  {
    Platform platform(host, scratch.path());
    // The same default as in nameGames; if the two differed, a name would not describe the play it
    // stands for.
    platform.setModelByte(run.options.modelByte.value_or(0xFF));
    auto game = std::make_unique<Game>(platform);
    host.watch(*game);
    // Everything is scheduled before the program starts, in microseconds: an event at 2500 ms is
    // due at 2,500,000.
    for (const ScriptEvent& event : script.events) {
      if (event.action == ScriptEvent::Action::Keys) {
        host.scheduleKeys(event.timeMs * 1000, event.keys);
      } else {
        // Thrown from inside the host to leave runProgram, and caught below as an ordinary end.
        host.scheduleAction(event.timeMs * 1000, [] { throw ScriptEnded{}; });
      }
    }
    try {
      runProgram(*game);
    } catch (const ProgramEnd&) {
    } catch (const ScriptEnded&) {
    } catch (const PlayStopped& stopped) {
      // The whole replay is refused, and games that had already ended in it are dropped too.
      return Refusal{422, stopped.message};
    } catch (const RuntimeError& e) {
      return Refusal{422, std::string("the game stopped: ") + e.what()};
    }
  }
  // The names are left empty here and filled in by nameGames.
  for (const EndedGame& ended : host.ended()) {
    run.games.push_back(PlayedGame{ended, {}});
  }
  nameGames(script, run.options, run.games);
  run.mismatches = mismatches(text, run.games);
  return run;
}

}  // namespace vorlix
