// Sequential text files: records of quoted strings and numbers, separated by commas, ended by
// CR LF, the data ended by byte 26. A file written for output goes to a temporary file beside
// its target and replaces the target only when it is closed whole, so a failed save never
// costs the file already on disk.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/float_text.h"
#include "platform/platform.h"

namespace vorlix {

namespace {

constexpr int kFileCount = 3;
constexpr std::size_t kMaxFieldLength = 255;  // longer text is read on but not kept
constexpr int kEndOfFileMark = 26;

[[noreturn]] void fail(const char* message) {
  throw FileError(message);
}

// The message of a failed system call: a full disk and a refusal have their own; any other
// failure is `otherwise`.
const char* errorMessage(int error, const char* otherwise) {
  if (error == ENOSPC || error == EDQUOT) {
    return "Disk full";
  }
  if (error == EACCES || error == EPERM || error == EROFS) {
    return "Permission denied";
  }
  return otherwise;
}

const char* writeErrorMessage(int error) {
  return errorMessage(error, "Device I/O error");
}

// Writes the whole buffer; false on any failure (errno tells which).
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return path.substr(0, slash);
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
  int fd = -1;
  std::string target;     // the file the name stands for
  std::string temporary;  // output: where the records go until the close
  bool failed = false;    // output: a write failed; the close throws the file away
  // input
  unsigned char buffer[512];
  std::size_t bufferLength = 0;
  std::size_t bufferPos = 0;
  bool dataEnded = false;  // byte 26 or the physical end was seen

  // The next byte of data without taking it (NULs skipped); -1 at the end of the data.
  int peek() {
    for (;;) {
      if (dataEnded) {
        return -1;
      }
      if (bufferPos == bufferLength) {
        ssize_t n = 0;
        do {
          n = ::read(fd, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
          fail("Device I/O error");
        }
        if (n == 0) {
          dataEnded = true;
          return -1;
        }
        bufferLength = static_cast<std::size_t>(n);
        bufferPos = 0;
      }
      const unsigned char c = buffer[bufferPos];
      if (c == 0) {
        ++bufferPos;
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
      ++bufferPos;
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
  // Files still open when the program goes are abandoned: an unfinished save leaves the old
  // file as it was.
  for (std::unique_ptr<OpenFile>& f : files_) {
    if (!f) {
      continue;
    }
    if (f->fd >= 0) {
      ::close(f->fd);
    }
    if (!f->temporary.empty()) {
      ::unlink(f->temporary.c_str());
    }
  }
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
  f->target = directory_.empty() ? std::string(name) : directory_ + "/" + std::string(name);

  struct stat info {};
  const bool exists = ::stat(f->target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    fail("Path/File access error");
  }

  switch (mode) {
    case FileMode::Input: {
      if (!exists) {
        fail("File not found");
      }
      f->fd = ::open(f->target.c_str(), O_RDONLY | O_CLOEXEC);
      if (f->fd < 0) {
        fail(errno == ENOENT ? "File not found" : "Path/File access error");
      }
      break;
    }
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
      f->fd = -1;
      break;
    }
    case FileMode::Output: {
      // A file without write permission is not ours to replace.
      if (exists && ((info.st_mode & 0222) == 0 || ::access(f->target.c_str(), W_OK) != 0)) {
        fail("Permission denied");
      }
      // A fresh temporary file beside the target; it takes the target's place at the close.
      for (int attempt = 0; attempt < 100 && f->fd < 0; ++attempt) {
        f->temporary =
            f->target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        f->fd = ::open(f->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f->fd < 0 && errno != EEXIST) {
          f->temporary.clear();
          fail(errorMessage(errno, "Path/File access error"));
        }
      }
      if (f->fd < 0) {
        f->temporary.clear();
        fail("Path/File access error");
      }
      if (exists) {
        ::fchmod(f->fd, info.st_mode & 07777);
      }
      break;
    }
  }
  slot = std::move(f);
}

void Platform::closeFiles() {
  std::optional<FileError> firstError;
  for (std::unique_ptr<OpenFile>& slot : files_) {
    if (!slot) {
      continue;
    }
    std::unique_ptr<OpenFile> f = std::move(slot);  // closed whatever happens below
    if (f->mode != FileMode::Output) {
      if (f->fd >= 0) {
        ::close(f->fd);
      }
      continue;
    }
    const char* error = nullptr;
    if (!f->failed) {
      // The end-of-file mark, then the data safely on the disk before it replaces the old file.
      // (A file system that cannot sync at all is no reason to refuse the save.)
      if (!writeAll(f->fd, std::string(1, static_cast<char>(kEndOfFileMark))) ||
          (::fsync(f->fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        error = writeErrorMessage(errno);
      }
    }
    if (::close(f->fd) != 0 && !f->failed && error == nullptr) {
      error = writeErrorMessage(errno);
    }
    if (f->failed || error != nullptr) {
      ::unlink(f->temporary.c_str());
    } else if (::rename(f->temporary.c_str(), f->target.c_str()) != 0) {
      error = errorMessage(errno, "Path/File access error");
      ::unlink(f->temporary.c_str());
    } else {
      const int dir = ::open(directoryOf(f->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
    if (error != nullptr && !firstError) {
      firstError.emplace(error);
    }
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
      record += '"';
      record += *text;
      record += '"';
    } else {
      record += numberText(std::get<double>(items[i]));
    }
  }
  record += "\r\n";
  if (f.failed) {
    fail("Device I/O error");
  }
  if (!writeAll(f.fd, record)) {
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
