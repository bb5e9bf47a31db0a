#include "hosts/realtime/replay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "hosts/script/text.h"
#include "platform/file_names.h"
#include "platform/posix_io.h"

// Plain system calls rather than the standard library's files and streams: the page carries
// this code too, and every byte of it goes over the wire.

namespace vorlix {

namespace {

constexpr std::string_view kSuffix = ".replay";
constexpr std::string_view kKeptSuffix = "-high.replay";
// A table beyond this is damage the game stops reading at long before; the replay need not
// carry more of it.
constexpr std::size_t kLongestTable = std::size_t{1} << 20;

// A replay's name is the second its run started (`baseName`), then "-N" for the Nth run
// started in that second (none for the first), then the suffix.
constexpr std::size_t kStampLength = 19;  // 2026-12-23_14-02-07

// Where a run stands among the others: the second it started, then its number within it. A
// name of some other form counts as the first run of its whole name.
struct RunOrder {
  std::string_view stamp;
  std::uint64_t number = 1;

  explicit RunOrder(std::string_view name) : stamp(name.substr(0, name.size() - kSuffix.size())) {
    if (stamp.size() > kStampLength + 1 && stamp[kStampLength] == '-') {
      const std::string_view digits = stamp.substr(kStampLength + 1);
      if (const std::optional<std::int64_t> n = wholeNumber(digits, 1'000'000'000)) {
        stamp = stamp.substr(0, kStampLength);
        number = static_cast<std::uint64_t>(*n);
      }
    }
  }
  friend bool operator<(const RunOrder& a, const RunOrder& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  }
};

// The oldest ordinary runs go, so that with the new one `kept` remain. (Usually one goes or
// none: the oldest is looked for rather than every name sorted.)
void makeRoom(const std::string& folder, int kept) {
  std::vector<std::string> runs;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name.ends_with(kSuffix) && !name.ends_with(kKeptSuffix)) {
        runs.emplace_back(name);
      }
    }
    ::closedir(dir);
  }
  while (!runs.empty() && static_cast<int>(runs.size()) >= kept) {
    const auto oldest = std::min_element(
        runs.begin(), runs.end(),
        [](const std::string& a, const std::string& b) { return RunOrder(a) < RunOrder(b); });
    ::unlink((folder + "/" + *oldest).c_str());
    std::swap(*oldest, runs.back());
    runs.pop_back();
  }
}

std::string baseName(const std::tm& t) {
  char name[80];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

std::string errorText(int error) {
  return std::strerror(error);
}

}  // namespace

StartingScores startingScores(const std::string& directory) {
  StartingScores scores;
  // Only a plain file is read, as the game reads it: nothing waits on a pipe in its place.
  FileRead read = readWholeFile(fileInFolder(directory, kHighScoreFileName), kLongestTable);
  if (read.problem == FileRead::Problem::CannotOpen && read.error == ENOENT) {
    scores.absent = true;
  } else {
    scores.bytes = std::move(read.bytes);
  }
  return scores;
}

std::string replaysFolder(const std::string& dataFolder) {
  return fileInFolder(dataFolder, kReplaysFolderName);
}

std::unique_ptr<ReplayRecorder> recordRun(const std::string& dataFolder, const std::tm& startLocal,
                                          int startSecondOfDay, int modelByte) {
  ReplayStart start;
  start.folder = replaysFolder(dataFolder);
  start.startLocal = startLocal;
  start.startSecondOfDay = startSecondOfDay;
  start.tickMicros = kTickMicros;
  start.modelByte = modelByte;
  start.scores = startingScores(dataFolder);
  return std::make_unique<ReplayRecorder>(
      start, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

int secondOfDay(const std::tm& t) {
  return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

ReplayRecorder::ReplayRecorder(const ReplayStart& start, Trouble trouble)
    : trouble_(std::move(trouble)),
      folder_(start.folder),
      baseName_(baseName(start.startLocal)),
      header_(optionsLine({"--clock", clockText(start.startSecondOfDay), "--tick-ms",
                           std::to_string(start.tickMicros / 1000), "--model-byte",
                           std::to_string(start.modelByte)}) +
              scoresLine(start.scores)) {}

ReplayRecorder::~ReplayRecorder() {
  finish();
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool ReplayRecorder::begin() {
  if (begun_) {
    return fd_ >= 0;
  }
  begun_ = true;
  if (::mkdir(folder_.c_str(), 0755) != 0 && errno != EEXIST) {
    fail("cannot make " + folder_ + ": " + errorText(errno));
    return false;
  }
  makeRoom(folder_, kKeptRuns);
  const std::string base = folder_ + "/" + baseName_;
  for (int n = 1; n < 100 && fd_ < 0; ++n) {
    path_ = base + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(kSuffix);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0) {
    fail("cannot make " + path_ + ": " + errorText(errno));
    path_.clear();
    return false;
  }
  headerSize_ = header_.size();
  pending_ = std::move(header_) + pending_;
  writePending();
  return fd_ >= 0;
}

void ReplayRecorder::keysEntered(std::int64_t millis, const std::vector<Key>& keys) {
  pending_ += keyLine(millis, keys);
  begin();
}

bool ReplayRecorder::noticeGame(const Game& g, std::int64_t millis) {
  const std::optional<EndedGame> game = ends_.notice(g, millis);
  if (!game) {
    return false;
  }
  pending_ += endedGameLine(*game);
  writePending();
  return fd_ >= 0;
}

void ReplayRecorder::personalHigh() {
  if (kept_ || fd_ < 0) {
    return;
  }
  std::string kept = path_.substr(0, path_.size() - kSuffix.size()) + std::string(kKeptSuffix);
  if (::rename(path_.c_str(), kept.c_str()) == 0) {
    path_ = std::move(kept);
    kept_ = true;
  }
}

void ReplayRecorder::finish(std::optional<std::int64_t> endMillis) {
  if (!begun_ || finished_) {
    return;  // no key reached the game: nothing to keep
  }
  if (endMillis) {
    pending_ += endLine(*endMillis);
    finished_ = true;
  }
  writePending();
}

void ReplayRecorder::writePending() {
  if (fd_ < 0 || pending_.empty()) {
    pending_.clear();
    return;
  }
  ++writes_;
  std::size_t written = 0;
  if (writeAll(fd_, pending_, &written)) {
    size_ += pending_.size();
  } else {
    const int error = errno;
    // Only whole lines stay: what a full disk cut off in the middle of a line goes.
    const std::size_t lastEnd = pending_.rfind('\n', written == 0 ? 0 : written - 1);
    if (written > 0 && lastEnd != std::string::npos) {
      size_ += lastEnd + 1;
    }
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
      size_ = std::numeric_limits<std::size_t>::max();  // whatever is there is the replay
    }
    // A file that holds no key is no replay; one that does plays up to its last whole line.
    const bool kept = size_ > headerSize_;
    if (!kept) {
      ::unlink(path_.c_str());
    }
    fail("cannot write " + path_ + ": " + errorText(error),
         kept ? "the replay ends early, at its last whole line" : "the replay is not kept");
    if (!kept) {
      path_.clear();
    }
  }
  pending_.clear();
}

void ReplayRecorder::fail(const std::string& what, std::string_view outcome) {
  if (trouble_) {
    trouble_("vorlix: " + std::string(outcome) + ": " + what);
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace vorlix
