// Sequential text files: records of quoted strings and numbers, separated by commas, ended by
// CR LF, the data ended by byte 26. A file written for output goes to a temporary file beside
// its target and replaces the target only when it is closed whole, so a failed save never
// costs the file already on disk. While a file is open for output, an exclusive lock beside it
// keeps every other game from writing it: saves of two games in one folder take turns.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "platform/file_names.h"
#include "platform/float_text.h"
#include "platform/platform.h"
#include "platform/posix_io.h"

namespace vorlix {

namespace {

constexpr int kFileCount = 3;
constexpr std::size_t kMaxFieldLength = 255;  // longer text is read on but not kept
constexpr int kEndOfFileMark = 26;
// A real table is a few hundred bytes. Reading stops at this many, and whatever would follow
// counts as damage: a huge file (or a sparse one of many gigabytes) never holds the game up.
constexpr std::size_t kMaxReadBytes = std::size_t{64} * 1024;

// Another game's save takes a moment; one that holds the lock for longer than this is not
// waited for, and the save fails instead.
constexpr auto kLockPatience = std::chrono::seconds(3);
constexpr auto kLockPoll = std::chrono::milliseconds(20);
constexpr const char* kLockedMessage = "In use by another game";

[[noreturn]] void fail(const char* message) {
  throw FileError(message);
}

// A failure that says the folder (or the whole disk) may not be written in.
bool isRefusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// The message of a failed system call: a full disk and a refusal have their own; any other
// failure is `otherwise`.
const char* errorMessage(int error, const char* otherwise) {
  if (error == ENOSPC || error == EDQUOT) {
    return "Disk full";
  }
  if (isRefusal(error)) {
    return "Permission denied";
  }
  return otherwise;
}

const char* writeErrorMessage(int error) {
  return errorMessage(error, "Device I/O error");
}

// The message of a replacement that failed at its step.
const char* replaceErrorMessage(const FileReplacement::Failure& failure) {
  return failure.step == FileReplacement::Failure::Step::Write
             ? writeErrorMessage(failure.error)
             : errorMessage(failure.error, "Path/File access error");
}

// A lock that stops every save, as its failure names it: the lock and what stands in its
// place instead of a plain file ("Path/File access error" when the lock is none of these).
[[noreturn]] void failOnLock(const std::string& lockPath) {
  struct stat info {};
  const char* what = nullptr;
  if (::lstat(lockPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      what = " is a folder";
    } else if (S_ISFIFO(info.st_mode)) {
      what = " is a named pipe";
    } else if (S_ISSOCK(info.st_mode)) {
      what = " is a socket";
    } else if (S_ISLNK(info.st_mode)) {
      what = " is a link";
    } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
      what = " is a device";
    }
  }
  if (what == nullptr) {
    fail("Path/File access error");
  }
  throw FileError(lockPath.substr(lockPath.find_last_of('/') + 1) + what);
}

bool isPlainFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Takes the exclusive lock on `fd`, trying again until `deadline`. False when somebody else
// still holds it then; true also where the file system keeps no locks at all (a save there goes
// unguarded rather than never).
bool lockBefore(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EWOULDBLOCK) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

// A number as a record holds it: whole numbers as plain digits, others with up to seven
// significant digits, in exponent form when large or small.
std::string numberText(double value) {
  if (!std::isfinite(value)) {
    fail("Overflow");
  }
  char text[64];
  if (value == std::trunc(value) && std::fabs(value) < 1e7) {
    std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
  } else {
    std::snprintf(text, sizeof text, "%.7G", value);
  }
  return text;
}

}  // namespace

struct Platform::OpenFile {
  FileMode mode = FileMode::Input;
  std::string target;  // the file the name stands for
  // output: the records go to a replacement of the target, or into the target itself
  std::optional<FileReplacement> replacement;
  int fd = -1;  // the target, written in place: no temporary file could be made
  bool inPlace = false;
  std::size_t written = 0;
  bool failed = false;   // a write failed; the close throws the file away
  int lockFd = -1;       // the lock file beside the target, locked
  std::string lockPath;  // its name, removed when the lock is let go
  // input: the file's data, read whole when it was opened (at most kMaxReadBytes)
  std::string data;
  std::size_t pos = 0;
  bool dataWhole = false;  // the data is the whole file: nothing follows it
  bool dataEnded = false;  // byte 26 or the physical end was seen

  // The next byte of data without taking it (NULs skipped); -1 at the end of the data.
  int peek() {
    for (;;) {
      if (dataEnded) {
        return -1;
      }
      if (pos == data.size()) {
        if (!dataWhole) {
          fail("Input past end");
        }
        dataEnded = true;
        return -1;
      }
      const auto c = static_cast<unsigned char>(data[pos]);
      if (c == 0) {
        ++pos;
        continue;
      }
      if (c == kEndOfFileMark) {
        dataEnded = true;
        return -1;
      }
      return c;
    }
  }
  int take() {
    const int c = peek();
    if (c >= 0) {
      ++pos;
    }
    return c;
  }
  static bool isLineEnd(int c) { return c == '\r' || c == '\n'; }
  // Takes a line end: CR with the LF after it, or a lone LF.
  void takeLineEnd() {
    if (take() == '\r' && peek() == '\n') {
      take();
    }
  }
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  // A file still open when it goes (the program ends, or opening it failed half way) is
  // abandoned: an unfinished save leaves the old file as it was. The temporary file goes before
  // the lock is let go, since the next game's save uses the same name.
  ~OpenFile() {
    replacement.reset();
    if (fd >= 0) {
      ::close(fd);
    }
    if (lockFd >= 0) {
      if (!lockPath.empty()) {
        ::unlink(lockPath.c_str());
      }
      ::close(lockFd);
    }
  }

  void openForInput();
  void openForOutput(bool exists, const struct stat& info);
  void takeLockFile(std::chrono::steady_clock::time_point deadline);
  void openInPlace(std::chrono::steady_clock::time_point deadline);
  // False when the bytes could not be written; errno says why.
  bool write(const std::string& bytes) {
    if (inPlace) {
      if (!writeAll(fd, bytes)) {
        return false;
      }
    } else if (const auto failure = replacement->write(bytes)) {
      errno = failure->error;
      return false;
    }
    written += bytes.size();
    return true;
  }
  // The end-of-file mark, then the records in the target's place; the message when it failed.
  const char* finish();

  // The fields of a record; `lineEnded` is set once its line end is taken.
  bool lineEnded = false;
  bool takeTo(int stop, std::string* kept);
  std::string readString();
  double readNumber(FieldType type);
};

Platform::Platform(Host& host, std::string directory)
    : host_(host), directory_(std::move(directory)) {
  files_.resize(kFileCount);
  host_.attach(*this);
}

Platform::~Platform() {
  for (const std::unique_ptr<OpenFile>& f : files_) {
    if (f && f->mode == FileMode::Output) {
      host_.fileClosed(f->target, false);  // the folder's lock goes with the file
    }
  }
  host_.detach(*this);
}

Platform::OpenFile& Platform::file(int number) {
  if (number < 1 || number > kFileCount) {
    fail("Bad file number");
  }
  std::unique_ptr<OpenFile>& f = files_[static_cast<std::size_t>(number - 1)];
  if (!f) {
    fail("Bad file number");
  }
  return *f;
}

void Platform::openFile(int number, std::string_view name, FileMode mode) {
  if (number < 1 || number > kFileCount) {
    fail("Bad file number");
  }
  std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(number - 1)];
  if (slot) {
    fail("File already open");
  }
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    fail("Bad file name");
  }

  auto f = std::make_unique<OpenFile>();
  f->mode = mode;
  f->target = fileInFolder(directory_, name);
  if (mode == FileMode::Output) {
    const std::optional<std::string> target = linkTarget(f->target);
    if (!target) {
      fail("Path/File access error");  // a link that leads nowhere
    }
    f->target = *target;
  }

  host_.fileOpening(f->target, mode == FileMode::Output);
  try {
    openNamed(*f);
  } catch (const FileError&) {
    if (mode == FileMode::Output) {
      host_.fileClosed(f->target, false);
    }
    throw;
  }
  slot = std::move(f);
}

void Platform::openNamed(OpenFile& file) {
  OpenFile* const f = &file;
  const FileMode mode = f->mode;
  struct stat info {};
  const bool exists = ::stat(f->target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    fail("Path/File access error");
  }
  // Only a file that is not there is missing. A look that fails otherwise (a disk's read error)
  // must not pass for an empty table that a save would then write over another's.
  const int lookError = exists ? 0 : errno;
  const bool missing =
      !exists && (lookError == ENOENT || lookError == ENOTDIR || lookError == ENAMETOOLONG ||
                  lookError == ELOOP || lookError == EACCES);
  if (!exists && !missing) {
    fail(errorMessage(lookError, "Path/File access error"));
  }

  switch (mode) {
    case FileMode::Input:
      if (!exists) {
        fail("File not found");
      }
      f->openForInput();
      break;
    case FileMode::Random: {
      // Only makes sure the file exists: an existing file is not touched.
      if (!exists) {
        const int fd = ::open(f->target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
          fail("Path/File access error");
        }
        if (fd >= 0) {
          ::close(fd);
        }
      }
      break;
    }
    case FileMode::Output:
      f->openForOutput(exists, info);
      break;
  }
}

// The file may have changed since the look at it: the bounded reader reads only a plain file,
// and never waits for one that is not.
void Platform::OpenFile::openForInput() {
  FileRead read = readWholeFile(target, kMaxReadBytes);
  switch (read.problem) {
    case FileRead::Problem::None:
      break;
    case FileRead::Problem::CannotOpen:
      fail(read.error == ENOENT ? "File not found" : "Path/File access error");
    case FileRead::Problem::Directory:
    case FileRead::Problem::NotPlain:
      fail("Path/File access error");
    case FileRead::Problem::CannotRead:
      fail("Device I/O error");
  }
  data = std::move(read.bytes);
  dataWhole = read.whole;
}

void Platform::OpenFile::openForOutput(bool exists, const struct stat& info) {
  // A file without write permission is not ours to replace.
  if (exists && ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    fail("Permission denied");
  }
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  takeLockFile(deadline);
  // Under the lock one temporary name is enough; a file that has it already is what a save cut
  // short left behind. The temporary file takes the target's place at the close.
  replacement.emplace();
  if (const auto failure = replacement->begin(target, target + ".tmp")) {
    replacement.reset();
    if (exists && isRefusal(failure->error)) {
      openInPlace(deadline);
    } else {
      fail(errorMessage(failure->error, "Path/File access error"));
    }
  }
}

void Platform::OpenFile::takeLockFile(std::chrono::steady_clock::time_point deadline) {
  const std::string name = target + ".lock";
  for (;;) {
    lockFd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (lockFd < 0) {
      if (isRefusal(errno)) {
        return;  // a folder the game may not write in: the file itself is locked, if written
      }
      failOnLock(name);
    }
    if (!isPlainFile(lockFd)) {
      failOnLock(name);
    }
    if (!lockBefore(lockFd, deadline)) {
      fail(kLockedMessage);
    }
    // The game that held the lock before removes the lock file as it lets go, and a third may
    // have made a new one since: the lock counts only on the file that has the name now.
    struct stat held {};
    struct stat named {};
    if (::fstat(lockFd, &held) == 0 && ::stat(name.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      lockPath = name;
      return;
    }
    ::close(lockFd);
    lockFd = -1;
  }
}

// In a folder where no temporary file can be made but the target itself may be written, the
// records go straight into the target from its start, and the close cuts off what is left of
// the old contents. A failure half way can then cost the old table; it is the only way to keep
// the new one at all.
void Platform::OpenFile::openInPlace(std::chrono::steady_clock::time_point deadline) {
  fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(errorMessage(errno, "Path/File access error"));
  }
  if (!isPlainFile(fd)) {
    fail("Path/File access error");
  }
  // With no lock file beside it, the lock is on the file itself: nobody can replace it with
  // another in this folder, so every game that saves here writes the same one.
  if (lockFd < 0 && !lockBefore(fd, deadline)) {
    fail(kLockedMessage);
  }
  inPlace = true;
}

const char* Platform::OpenFile::finish() {
  const std::string mark(1, static_cast<char>(kEndOfFileMark));
  if (!inPlace) {
    std::optional<FileReplacement::Failure> failure = replacement->write(mark);
    if (!failure) {
      failure = replacement->commit();
    }
    return failure ? replaceErrorMessage(*failure) : nullptr;
  }
  // Written in place: the mark, and the old contents behind it cut off. (A file system that
  // cannot sync at all is no reason to refuse the save.)
  const char* error = nullptr;
  if (!write(mark) || ::ftruncate(fd, static_cast<off_t>(written)) != 0 ||
      (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
    error = writeErrorMessage(errno);
  }
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0 && error == nullptr) {
    error = writeErrorMessage(errno);
  }
  return error;
}

void Platform::closeFiles() {
  std::optional<FileError> firstError;
  for (std::unique_ptr<OpenFile>& slot : files_) {
    if (!slot) {
      continue;
    }
    std::unique_ptr<OpenFile> f = std::move(slot);  // closed whatever happens below
    if (f->mode != FileMode::Output) {
      continue;
    }
    // After a failed write the temporary file goes with `f`, and the lock after it.
    const char* error = f->failed ? nullptr : f->finish();
    if (error != nullptr && !firstError) {
      firstError.emplace(error);
    }
    const bool written = !f->failed && error == nullptr;
    const std::string target = f->target;
    f.reset();
    host_.fileClosed(target, written);
  }
  if (firstError) {
    throw *firstError;
  }
}

void Platform::writeFields(int number, std::span<const PrintItem> items) {
  OpenFile& f = file(number);
  if (f.mode != FileMode::Output) {
    fail("Bad file mode");
  }
  std::string record;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      record += ',';
    }
    if (const auto* text = std::get_if<std::string>(&items[i])) {
      // A double quote inside would end the field early and shift the fields behind it; it is
      // written as an apostrophe.
      record += '"';
      for (const char ch : *text) {
        record += ch == '"' ? '\'' : ch;
      }
      record += '"';
    } else {
      record += numberText(std::get<double>(items[i]));
    }
  }
  record += "\r\n";
  if (f.failed) {
    fail("Device I/O error");
  }
  if (!f.write(record)) {
    f.failed = true;
    fail(writeErrorMessage(errno));
  }
}

bool Platform::endOfFile(int number) {
  OpenFile& f = file(number);
  if (f.mode != FileMode::Input) {
    fail("Bad file mode");
  }
  return f.peek() < 0;
}

namespace {

// A number field's text as a value: an optional sign, digits with an optional point, an
// optional exponent (E or D). Empty text reads as 0.
std::optional<double> parseNumber(std::string text) {
  if (text.empty()) {
    return 0.0;
  }
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') {
    ++i;
  }
  std::size_t mantissaDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    ++i, ++mantissaDigits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i, ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    text[i] = 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    std::size_t exponentDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i, ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return std::nullopt;
    }
  }
  if (i != text.size()) {
    return std::nullopt;
  }
  const char* first = text.data();
  if (*first == '+') {
    ++first;
  }
  double value = 0;
  const auto [end, ec] = readDouble(first, text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large: an infinity of the right sign, which no variable holds; too small: zero.
    std::size_t e = text.find('e');
    const bool tinyExponent = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
    return tinyExponent ? 0.0 : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

namespace {

// A field's text keeps its first kMaxFieldLength characters; the rest is read on.
void keepIn(std::string& text, int ch) {
  if (text.size() < kMaxFieldLength) {
    text.push_back(static_cast<char>(ch));
  }
}

// The value of a number field's text for a variable of `type`.
double numberForVariable(const std::string& text, bool tooLong, FieldType type) {
  const std::optional<double> parsed = parseNumber(text);
  if (!parsed) {
    fail("Type mismatch");
  }
  if (tooLong) {
    fail("Overflow");  // more digits than any variable holds
  }
  double value = *parsed;
  if (type == FieldType::Single) {
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
      fail("Overflow");
    }
    return static_cast<double>(static_cast<float>(value));
  }
  value = std::round(value);  // halves away from zero
  if (!(value >= -32768 && value <= 32767)) {
    fail("Overflow");
  }
  return value;
}

}  // namespace

// Takes the characters up to and including `stop`, or up to the line end (taken as well);
// keeps them in `kept` unless it is null. True when `stop` ended the run.
bool Platform::OpenFile::takeTo(int stop, std::string* kept) {
  for (;;) {
    const int ch = peek();
    if (ch < 0) {
      return false;
    }
    if (isLineEnd(ch)) {
      takeLineEnd();
      lineEnded = true;
      return false;
    }
    take();
    if (ch == stop) {
      return true;
    }
    if (kept != nullptr) {
      keepIn(*kept, ch);
    }
  }
}

// A string field: quoted (an unclosed quote ends with its line; after the closing one, up to
// the next comma), or up to the next comma.
std::string Platform::OpenFile::readString() {
  std::string text;
  if (peek() == '"') {
    take();
    if (takeTo('"', &text)) {
      takeTo(',', nullptr);
    }
  } else {
    takeTo(',', &text);
  }
  return text;
}

// A number field runs to a blank, a comma or the line end.
double Platform::OpenFile::readNumber(FieldType type) {
  std::string text;
  bool tooLong = false;
  int c = -1;
  for (;;) {
    c = peek();
    if (c < 0 || c == ' ' || c == ',' || isLineEnd(c)) {
      break;
    }
    take();
    if (text.size() >= kMaxFieldLength) {
      tooLong = true;
    }
    keepIn(text, c);
  }
  if (c == ' ') {
    while (peek() == ' ') {
      take();
    }
    c = peek();
  }
  if (c == ',') {
    take();
  } else if (c >= 0 && isLineEnd(c)) {
    takeLineEnd();
    lineEnded = true;
  }
  return numberForVariable(text, tooLong, type);
}

std::vector<PrintItem> Platform::readFields(int number, std::span<const FieldType> types) {
  OpenFile& f = file(number);
  if (f.mode != FileMode::Input) {
    fail("Bad file mode");
  }
  std::vector<PrintItem> values;
  f.lineEnded = false;
  for (const FieldType type : types) {
    if (f.lineEnded) {
      fail("Input past end");
    }
    while (f.peek() == ' ') {
      f.take();
    }
    const int c = f.peek();
    if (c < 0) {
      fail("Input past end");
    }
    if (OpenFile::isLineEnd(c)) {
      f.takeLineEnd();
      fail("Input past end");
    }
    if (type == FieldType::String) {
      values.emplace_back(f.readString());
    } else {
      values.emplace_back(f.readNumber(type));
    }
  }
  // Whatever follows the last field is skipped with the line end.
  if (!f.lineEnded) {
    f.takeTo(-1, nullptr);
  }
  return values;
}

}  // namespace vorlix
