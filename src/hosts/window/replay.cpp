/*
 * Records a run as script text that gathers in memory and reaches the disk in lumps. The
 * constructor makes the folder, thins out old files, opens a new one and writes its opening lines;
 * after that keys only add to pending_, and an ended game or finish() writes it out. The
 * descriptor fd_ doubles as the switch: while it is negative, before opening or after a failure,
 * write() just drops the text. Apart from the recorder, startingScores() reads the table that a
 * run starts from.
 */
#include "hosts/window/replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "hosts/script/text.h"

namespace vorlix {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".replay";
constexpr std::string_view kKeptSuffix = "-high.replay";
// A table beyond this is damage the game stops reading at long before; the replay need not
// carry more of it.
constexpr std::size_t kLongestTable = std::size_t{1} << 20;

// The oldest ordinary runs go, so that with the new one `kept` remain.
void makeRoom(const fs::path& folder, int kept) {
  std::error_code error;
  std::vector<std::string> runs;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The kept suffix itself ends with ".replay", so the second test is what spares runs with a
    // personal high.
    if (name.ends_with(kSuffix) && !name.ends_with(kKeptSuffix)) {
      runs.push_back(name);
    }
  }
  std::sort(runs.begin(), runs.end());  // the names sort by date and time
  const auto keep = static_cast<std::size_t>(std::max(0, kept - 1));
  // With kept at 100, keep is 99: of 102 runs the first three go. Adding keep to i, rather than
  // subtracting it from the size, avoids unsigned wraparound when there are fewer runs than that.
  for (std::size_t i = 0; i + keep < runs.size(); ++i) {
    fs::remove(folder / runs[i], error);
  }
}

// Zero-padded fields from year to second make the order of the text the order in time, which
// makeRoom relies on.
std::string baseName(const std::tm& t) {
  char name[80];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return name;
}

}  // namespace

StartingScores startingScores(const std::string& directory) {
  StartingScores scores;
  const fs::path file =
      (directory.empty() ? fs::path(".") : fs::path(directory)) / kHighScoreFileName;
  std::error_code error;
  if (!fs::exists(file, error)) {
    scores.absent = true;
    return scores;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes(kLongestTable);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A shorter file ends the read early, so gcount() gives the real length.
  scores.bytes.assign(bytes.data(), static_cast<std::size_t>(in.gcount()));
  return scores;
}

ReplayRecorder::ReplayRecorder(const ReplayStart& start, std::ostream& errors)
    : errors_(errors), folder_(start.folder) {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) {
    fail("cannot make " + folder_ + ": " + error.message());
    return;
  }
  makeRoom(folder_, kKeptRuns);
  const std::string base = (fs::path(folder_) / baseName(start.startLocal)).string();
  // Runs started in the same second get "-2", "-3" and so on up to "-99". O_EXCL refuses an
  // existing file, so no earlier replay is overwritten; an error other than EEXIST ends the
  // search.
  for (int n = 1; n < 100 && fd_ < 0; ++n) {
    path_ = base + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(kSuffix);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0) {
    fail("cannot make " + path_ + ": " + std::strerror(errno));
    return;
  }
  pending_ = optionsLine({"--clock", clockText(start.startSecondOfDay), "--tick-ms",
                          std::to_string(start.tickMicros / 1000), "--model-byte",
                          std::to_string(start.modelByte)}) +
             scoresLine(start.scores);
  write(pending_);
}

ReplayRecorder::~ReplayRecorder() {
  finish();
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void ReplayRecorder::keysEntered(std::int64_t millis, const std::vector<Key>& keys) {
  pending_ += keyLine(millis, keys);
}

void ReplayRecorder::noticeGame(const Game& g, std::int64_t millis) {
  // The tick count of the last reported game keeps repeated looks at the same ended game from
  // writing it again.
  if (g.flow.livesLeft >= 0 || g.flow.ticks == reportedTicks_) {
    return;
  }
  reportedTicks_ = g.flow.ticks;
  ++games_;
  char line[160];
  std::snprintf(line, sizeof line, "# game %d ended at %lld: %s score %.0f level %d ticks %lld\n",
                games_, static_cast<long long>(millis), g.frontEnd.playerInitials.c_str(),
                static_cast<double>(g.flow.score), g.flow.level,
                static_cast<long long>(g.flow.ticks));
  pending_ += line;
  write(pending_);
}

void ReplayRecorder::personalHigh() {
  if (kept_ || fd_ < 0) {
    return;
  }
  std::string kept = path_.substr(0, path_.size() - kSuffix.size()) + std::string(kKeptSuffix);
  // The open descriptor follows the file through a rename, so later lines still reach it. If the
  // rename fails, kept_ stays false and a later call tries again.
  if (::rename(path_.c_str(), kept.c_str()) == 0) {
    path_ = std::move(kept);
    kept_ = true;
  }
}

void ReplayRecorder::finish() {
  write(pending_);
}

// Callers pass pending_ itself, so it may be cleared only after the loop has finished with text.
void ReplayRecorder::write(const std::string& text) {
  if (fd_ < 0) {
    pending_.clear();
    return;
  }
  std::size_t done = 0;
  // One call may take only part of the text, so the loop goes on from done; an interrupted call is
  // simply repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      fail("cannot write " + path_ + ": " + std::strerror(n < 0 ? errno : EIO));
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

void ReplayRecorder::fail(const std::string& what) {
  errors_ << "vorlix: the replay is not kept: " << what << '\n';
  if (fd_ >= 0) {
    ::close(fd_);
    // Keeps the destructor from closing the descriptor twice and turns later writes into no-ops.
    fd_ = -1;
  }
}

}  // namespace vorlix
