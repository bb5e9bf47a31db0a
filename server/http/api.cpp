/*
 * Answers the requests of the shared high-score table: taking in a replay, listing the table,
 * handing back a replay, removing a run and serving the page. A submitted replay passes a size
 * check, a limit per address and a gate on how many are played at once; it is then played, and the
 * games that play produced go to the store. Reading and removing go to the store without the
 * limiter or the gate. Each request method returns an Answer, with refusals as a JSON error
 * object.
 */
#include "http/api.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "http/page.h"

namespace vorlix {

namespace {

using nlohmann::json;

Answer jsonAnswer(int status, const json& body) {
  Answer answer;
  answer.status = status;
  answer.body = body.dump();
  return answer;
}

// Two secrets compared in a time that tells nothing of where they first differ.
bool sameSecret(std::string_view given, std::string_view secret) {
  if (given.size() != secret.size() || secret.empty()) {
    return false;
  }
  unsigned char differ = 0;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    differ |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return differ == 0;
}

}  // namespace

// A run's name is exactly 20 lower-case hexadecimal digits; capitals are refused.
bool isRunName(std::string_view text) {
  if (text.size() != 20) {
    return false;
  }
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The text takes 20 characters and a NUL, as in 2001-02-03T04:05:06Z.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The options parameter is moved from first, so limiter_ and gate_ read the member options_.
// Members initialise in the order the class declares them, so options_ must stay declared ahead of
// both.
Api::Api(Store& store, ApiOptions options)
    : store_(store),
      options_(std::move(options)),
      limiter_(options_.runsPerMinute),
      gate_(options_.players, options_.waiting) {}

Answer Api::error(int status, const std::string& message) {
  return jsonAnswer(status, json{{"error", message}});
}

void Api::log(const std::string& line) const {
  if (options_.log) {
    options_.log(line);
  }
}

// The checks run from cheapest to dearest, so a body that is too long is turned away before it
// counts against its address, and an address over its limit takes no turn at the gate.
Answer Api::submit(std::string_view body, const std::string& address) {
  if (body.size() > kLongestReplay) {
    return error(413, "a replay is at most 1 MiB");
  }
  if (const int wait = limiter_.take(limitedAddress(address)); wait > 0) {
    Answer answer =
        error(429, "too many runs from one address; try again in " + std::to_string(wait) + " s");
    answer.headers.emplace_back("Retry-After", std::to_string(wait));
    return answer;
  }
  // The result is declared outside the block because the turn lasts only to the block's end:
  // refusals, storing and logging happen after it.
  std::variant<VerifiedRun, Refusal> verified;
  {
    const PlayGate::Turn turn(gate_);
    if (!turn.granted()) {
      Answer answer = error(503, "too many replays waiting to be played; try again soon");
      answer.headers.emplace_back("Retry-After", "5");
      return answer;
    }
    verified = verifyReplay(body, options_.limits);
  }
  if (const auto* refusal = std::get_if<Refusal>(&verified)) {
    return error(refusal->status, refusal->message);
  }
  const VerifiedRun& run = std::get<VerifiedRun>(verified);
  if (run.games.empty()) {
    return error(422, "no game ends in the replay");
  }
  RunRecord record;
  record.replay = std::string(body);
  record.startSecondOfDay = run.options.startSecondOfDay;
  for (const PlayedGame& played : run.games) {
    const EndedGame& g = played.ended;
    // Score, level and ticks come from the server's own play; the score is rounded to the nearest
    // whole number, halves away from zero.
    record.games.push_back(GameRecord{g.number, g.initials, std::llround(g.score), g.level, g.ticks,
                                      g.millis, played.key});
  }
  // Recording comes before the mismatches are logged, since their lines need the run name the
  // store returns.
  const Recorded recorded = store_.record(record, utcNow());
  for (const std::string& mismatch : run.mismatches) {
    log("run " + recorded.run + " " + mismatch + " (the play's result is recorded)");
  }
  json games = json::array();
  for (const RankedGame& g : recorded.games) {
    games.push_back({{"game", g.game},
                     {"initials", g.initials},
                     {"score", g.score},
                     {"level", g.level},
                     {"ticks", g.ticks},
                     {"rank", g.rank}});
  }
  log("run " + recorded.run + (recorded.newRun ? " new" : " known") + ", " +
      std::to_string(recorded.added) + " of " + std::to_string(recorded.games.size()) +
      " games recorded");
  // A run new to the store answers 201, one it already held 200.
  return jsonAnswer(recorded.newRun ? 201 : 200, json{{"run", recorded.run}, {"games", games}});
}

Answer Api::table(const std::optional<std::string>& limit) {
  int n = 10;
  if (limit) {
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(*limit, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // stoi skips leading blanks, takes a sign and stops at the first stray character. So "10x"
    // fails as 2 characters used of 3, and "+5" fails the digit test. An empty limit throws, which
    // leaves used at 0 and ends the test before front() is called.
    if (used == 0 || used != limit->size() || value < 1 || value > 100 ||
        !std::isdigit(static_cast<unsigned char>(limit->front()))) {
      return error(400, "limit is a whole number from 1 to 100");
    }
    n = value;
  }
  json rows = json::array();
  for (const TableRow& r : store_.table(n)) {
    rows.push_back({{"rank", r.rank},
                    {"initials", r.initials},
                    {"score", r.score},
                    {"level", r.level},
                    {"date", r.date},
                    {"run", r.run},
                    {"game", r.game}});
  }
  return jsonAnswer(200, json{{"table", rows}});
}

Answer Api::replay(const std::string& run) {
  std::optional<std::string> text;
  // A malformed name gets the same 404 as an unknown one, without asking the store.
  if (isRunName(run)) {
    text = store_.replay(run);
  }
  if (!text) {
    return error(404, "no such run");
  }
  Answer answer;
  answer.type = "text/plain; charset=us-ascii";
  answer.body = std::move(*text);
  return answer;
}

Answer Api::remove(const std::string& run, std::string_view authorization) {
  if (!options_.adminToken) {
    return error(403, "this server removes no runs (it has no admin token)");
  }
  constexpr std::string_view kBearer = "Bearer ";
  // The prefix test comes first, so substr starts within the text.
  if (!authorization.starts_with(kBearer) ||
      !sameSecret(authorization.substr(kBearer.size()), *options_.adminToken)) {
    Answer answer = error(401, "removing a run needs the admin token");
    answer.headers.emplace_back("WWW-Authenticate", "Bearer");
    return answer;
  }
  // The name is checked first, so the store is asked to remove only well-formed names.
  if (!isRunName(run) || !store_.remove(run)) {
    return error(404, "no such run");
  }
  log("run " + run + " removed");
  return jsonAnswer(200, json{{"removed", run}});
}

Answer Api::page() {
  Answer answer;
  answer.type = "text/html; charset=utf-8";
  answer.body = tablePage(store_.table(100), options_.pageServed);
  // The policy lets the page use inline styles and blocks scripts and other loaded content.
  answer.headers.emplace_back("Content-Security-Policy",
                              "default-src 'none'; style-src 'unsafe-inline'");
  return answer;
}

}  // namespace vorlix
