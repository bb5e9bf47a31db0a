#include "hosts/share/shared_table.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/posix_io.h"

namespace vorlix {

namespace {

// The table takes at most this much of a replay.
constexpr std::size_t kLongestReplay = std::size_t{1} << 20;
// An answer longer than this is not the table's: it names every game of a run of up to six
// hours, some eighty bytes a game.
constexpr std::size_t kLongestAnswer = std::size_t{1} << 20;
// Connecting counts towards the transfer's 30 seconds, so no post lasts much longer than that.
constexpr long kConnectSeconds = 5;
constexpr long kTransferSeconds = 30;
constexpr std::string_view kSuffix = ".replay";
constexpr std::string_view kKeptSuffix = "-high.replay";

// libcurl is made ready once for the whole program, before the first transfer.
bool curlReady() {
  // A local static is initialised once even when threads race here. A failure is remembered too,
  // so later calls do not try again.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// libcurl may deliver the body in several pieces, each added to the string given as
// CURLOPT_WRITEDATA. With 60,000 bytes held, a piece of 6,000 would pass the limit of 65,536, and
// returning 0 makes the transfer fail.
std::size_t takeAnswer(char* data, std::size_t size, std::size_t count, void* answer) {
  auto& text = *static_cast<std::string*>(answer);
  const std::size_t bytes = size * count;
  if (text.size() + bytes > kLongestAnswer) {
    return 0;  // ends the transfer
  }
  text.append(data, bytes);
  return bytes;
}

int keepGoing(void* stop, curl_off_t /*downTotal*/, curl_off_t /*down*/, curl_off_t /*upTotal*/,
              curl_off_t /*up*/) {
  const auto* flag = static_cast<const std::atomic<bool>*>(stop);
  // A value other than 0 makes libcurl abort the transfer. Without a flag the transfer runs until
  // it ends or times out.
  return flag != nullptr && flag->load() ? 1 : 0;
}

TableAnswer later(std::string reason) {
  TableAnswer answer;
  answer.outcome = TableAnswer::Outcome::Later;
  answer.reason = std::move(reason);
  return answer;
}

// A whole number the answer holds under `name`, when it holds one there that fits.
template <typename Number>
bool takeWhole(const nlohmann::json& object, const char* name, Number& into) {
  const auto field = object.find(name);
  if (field == object.end() || !field->is_number_integer()) {
    return false;
  }
  if (field->is_number_unsigned()) {
    const auto value = field->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Number>::max())) {
      return false;
    }
    into = static_cast<Number>(value);
    return true;
  }
  const auto value = field->get<std::int64_t>();
  if (value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max()) {
    return false;
  }
  into = static_cast<Number>(value);
  return true;
}

// The longest reason of the table's that is shown: it goes over the picture and into the title.
constexpr std::size_t kLongestReason = 200;

bool isPlainText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
}

// Whether a reason the table gives is one short line of plain text, fit to be shown as it is.
bool isShortPlainLine(const std::string& text) {
  return text.size() <= kLongestReason && isPlainText(text);
}

// One game of a taken run's answer, when it is described as the table describes games.
std::optional<TableGame> readGame(const nlohmann::json& g) {
  TableGame game;
  if (!g.is_object() || !takeWhole(g, "game", game.game) || !takeWhole(g, "score", game.score) ||
      !takeWhole(g, "level", game.level) || !takeWhole(g, "rank", game.rank)) {
    return std::nullopt;
  }
  // A player's initials are three characters typed at the sign-in: anything else (bytes that
  // would steer the terminal they are printed on) is no game of ours.
  const auto initials = g.find("initials");
  if (initials == g.end() || !initials->is_string()) {
    return std::nullopt;
  }
  game.initials = initials->get<std::string>();
  if (game.initials.size() != 3 || !isPlainText(game.initials)) {
    return std::nullopt;
  }
  return game;
}

// The answer of the table's POST /api/runs: {"run": ID, "games": [{"game", "initials", "score",
// "level", "ticks", "rank"}]} when taken, {"error": ...} when not. Whatever else a server
// answers, nothing here throws: a game not described as the table describes one is left out,
// and a reason that is no short line of plain text is not shown.
TableAnswer readAnswer(long status, const std::string& body) {
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  TableAnswer answer;
  if (status == 200 || status == 201) {
    answer.outcome = TableAnswer::Outcome::Taken;
    const auto games = json.is_object() ? json.find("games") : json.end();
    if (games != json.end() && games->is_array()) {
      for (const nlohmann::json& g : *games) {
        if (std::optional<TableGame> game = readGame(g)) {
          answer.games.push_back(std::move(*game));
        }
      }
    }
    return answer;
  }
  std::string reason = "the table answered " + std::to_string(status);
  if (const auto error = json.is_object() ? json.find("error") : json.end();
      error != json.end() && error->is_string() &&
      isShortPlainLine(error->get_ref<const std::string&>())) {
    reason = error->get<std::string>();
  }
  // Too many runs from here, or too many waiting to be played, or a fault of the table's own:
  // the same run is welcome later. Anything else it will never take.
  if (status == 429 || status >= 500) {
    return later(reason);
  }
  answer.outcome = TableAnswer::Outcome::Refused;
  answer.reason = std::move(reason);
  return answer;
}

std::string withoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

}  // namespace

std::string TableGame::line() const {
  return "game " + std::to_string(game) + ": " + initials + " score " + std::to_string(score) +
         " level " + std::to_string(level) + ": rank " + std::to_string(rank);
}

std::string TableAnswer::notice() const {
  switch (outcome) {
    case Outcome::Taken: {
      // The rank shown is that of the highest game number: with games 1 and 2 it is game 2's. A
      // reply without games gives only "sent".
      const auto last =
          std::max_element(games.begin(), games.end(),
                           [](const TableGame& a, const TableGame& b) { return a.game < b.game; });
      return last == games.end() ? "shared table: sent"
                                 : "shared table: rank " + std::to_string(last->rank);
    }
    case Outcome::Refused:
      return "shared table: refused: " + reason;
    case Outcome::Later:
      break;
  }
  return "shared table: not reached (" + reason + "), sent later";
}

std::optional<std::string> checkServerUrl(const std::string& url) {
  const bool secure = url.starts_with("https://");
  if (!secure && !url.starts_with("http://")) {
    return "the shared table's address must start with http:// or https://";
  }
  const std::string_view rest = std::string_view(url).substr(secure ? 8 : 7);
  // The path /api/runs is appended to this address, so a ? or # before it would swallow it into
  // the query or fragment. An @ would bring in a user name.
  if (rest.empty() || rest.front() == '/' ||
      rest.find_first_of("?#@ \t\r\n") != std::string_view::npos) {
    return "the shared table's address must name a host, and nothing but a path after it";
  }
  return std::nullopt;
}

TableAnswer submitReplay(const std::string& server, const std::string& replay,
                         const std::atomic<bool>* stop) {
  if (const std::optional<std::string> bad = checkServerUrl(server)) {
    TableAnswer answer;
    answer.outcome = TableAnswer::Outcome::Refused;
    answer.reason = *bad;
    return answer;
  }
  if (!curlReady()) {
    return later("the network library would not start");
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    return later("the network library would not start");
  }
  const std::string url = withoutTrailingSlashes(server) + "/api/runs";
  std::string body;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only the web's own protocols, and never elsewhere than asked: no redirects.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Transfers run beside other threads, so libcurl must not use signals for its timeouts.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferSeconds);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "vorlix");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl does not copy these bytes, so the replay must live until the transfer ends. The size
  // is given separately, so a zero byte does not cut the text short.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, replay.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(replay.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &takeAnswer);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &keepGoing);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(stop));
  // libcurl calls keepGoing only when progress reporting is on; without this line, stopping would
  // have to wait for the transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) {
    // A timeout, a stop and an overlong answer all come through here, whatever status was
    // received.
    return later(curl_easy_strerror(result));
  }
  return readAnswer(status, body);
}

// Returns the problem, or nothing on success; the text is replaced only on success.
std::optional<std::string> readReplayFile(const std::string& path, std::string& text) {
  FileRead read = readWholeFile(path, kLongestReplay);
  if (!read.ok()) {
    return "cannot read " + path +
           (read.error != 0 ? ": " + std::string(std::strerror(read.error))
                            : std::string(": not a plain file"));
  }
  if (!read.whole) {
    return path + " is longer than the shared table takes (1 MiB)";
  }
  text = std::move(read.bytes);
  return std::nullopt;
}

// Blank lines and repeats are dropped and the order is kept: "a\n\nb\na" gives a, b. The last line
// needs no line break.
std::vector<std::string> UnsentRuns::paths() const {
  std::vector<std::string> paths;
  const FileRead read = readWholeFile(file_, kLongestReplay);
  std::string_view text = read.bytes;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty() && std::find(paths.begin(), paths.end(), line) == paths.end()) {
      paths.emplace_back(line);
    }
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return paths;
}

// Adding and removing read the whole list and write it back, with no lock here. Once the thread
// runs, callers must hold the sender's mutex, or one change could overwrite another.
void UnsentRuns::add(const std::string& path) {
  std::vector<std::string> all = paths();
  if (std::find(all.begin(), all.end(), path) == all.end()) {
    all.push_back(path);
    write(all);
  }
}

void UnsentRuns::remove(const std::string& path) {
  std::vector<std::string> all = paths();
  const auto gone = std::remove(all.begin(), all.end(), path);
  if (gone != all.end()) {
    all.erase(gone, all.end());
    write(all);
  }
}

void UnsentRuns::write(const std::vector<std::string>& paths) const {
  if (paths.empty()) {
    ::unlink(file_.c_str());
    return;
  }
  std::string text;
  for (const std::string& path : paths) {
    text += path + '\n';
  }
  replaceFile(file_, text);  // a list that cannot be kept costs only the next start's resend
}

SharedTableSender::SharedTableSender(std::string server, std::string unsentFile, Told told)
    : server_(std::move(server)), unsent_(std::move(unsentFile)), told_(std::move(told)) {
  // The queue is filled before the thread exists, so no lock is needed, and runs left from an
  // earlier start go out at once.
  for (std::string& path : unsent_.paths()) {
    waiting_.push_back(std::move(path));
  }
  thread_ = std::thread([this] { run(); });
}

SharedTableSender::~SharedTableSender() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex so that the thread cannot miss the wake-up between testing its condition
    // and falling asleep. A transfer under way sees the flag through keepGoing, which keeps the
    // join short.
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SharedTableSender::send(const std::string& path) {
  {
    const std::lock_guard lock(mutex_);
    unsent_.add(path);
    // With it go the runs kept from before that the table did not take yet; the run itself
    // goes even when the list could not be written.
    std::vector<std::string> runs = unsent_.paths();
    if (std::find(runs.begin(), runs.end(), path) == runs.end()) {
      runs.push_back(path);
    }
    for (std::string& run : runs) {
      if (std::find(waiting_.begin(), waiting_.end(), run) == waiting_.end()) {
        waiting_.push_back(std::move(run));
      }
    }
  }
  changed_.notify_all();
}

bool SharedTableSender::waitIdle(std::int64_t timeoutMillis) {
  std::unique_lock lock(mutex_);
  // The busy flag covers the run already taken off the queue. True means nothing is under way, not
  // that all was sent: a later outcome also empties the queue.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                           [this] { return waiting_.empty() && !busy_; });
}

void SharedTableSender::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    if (stop_) {
      return;
    }
    std::string path = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    // Callers of send would otherwise be held up for the length of a transfer.
    lock.unlock();

    // A run that set a personal high has been renamed for it since it was listed.
    std::string text;
    std::string sent = path;
    std::optional<std::string> problem = readReplayFile(sent, text);
    if (problem && sent.ends_with(kSuffix) && !sent.ends_with(kKeptSuffix)) {
      // "a.replay" is tried again as "a-high.replay". If that fails too, the first problem is the
      // one reported.
      sent = sent.substr(0, sent.size() - kSuffix.size()) + std::string(kKeptSuffix);
      if (!readReplayFile(sent, text)) {
        problem.reset();
      }
    }
    TableAnswer answer;
    if (problem) {
      answer.outcome = TableAnswer::Outcome::Refused;
      answer.reason = *problem;
    } else {
      answer = submitReplay(server_, text, &stop_);
    }
    if (told_ && !stop_) {
      // Called on the sender's thread with the mutex free, so the receiver may call send.
      told_(answer.notice());
    }

    lock.lock();
    if (answer.outcome != TableAnswer::Outcome::Later) {
      // Removed under the name it was listed by, not the renamed one. A replay that could not be
      // read counts as refused and goes too.
      unsent_.remove(path);
    } else if (!stop_) {
      // Kept for the next start, and for the next run sent meanwhile.
      waiting_.clear();
    }
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace vorlix
