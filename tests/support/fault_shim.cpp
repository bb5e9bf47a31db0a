// Loaded into a whole program with LD_PRELOAD, this makes chosen system calls on chosen files
// fail, so a test can see what the game does with a full disk, a folder it may not write in,
// a lock it cannot get or a file that turns into a named pipe under its feet.
//
//   VORLIX_FAULTS="CALL:SUFFIX:ACTION[:COUNT[:AFTER]],..."
//
// CALL is open, stat, rename, write, fsync, ftruncate, flock or unlink. SUFFIX is how the
// file's path ends (for a call on a descriptor, the path the descriptor stands for; for rename,
// either path). ACTION is the error the call fails with (EACCES, EPERM, EROFS, EIO, ENOSPC, EDQUOT,
// EAGAIN), or for open "fifo": the file is replaced by a named pipe just before it is opened.
// COUNT limits the fault to the first COUNT matching calls (every one when left out); AFTER lets
// that many matching calls through before those.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace {

struct Fault {
  std::string call;
  std::string suffix;
  int error = 0;  // 0: the named pipe of "fifo"
  long count = -1;
  long after = 0;
  std::atomic<long> used{0};
};

// A rule the shim cannot read ends the program at once: a check must never pass because its
// fault was silently left out or turned into another.
[[noreturn]] void badRule(std::string_view rule) {
  std::fprintf(stderr, "fault shim: cannot read the rule '%.*s' of VORLIX_FAULTS\n",
               static_cast<int>(rule.size()), rule.data());
  std::abort();
}

int errorNamed(std::string_view name, std::string_view rule) {
  static constexpr struct {
    const char* name;
    int value;
  } kErrors[] = {{"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},  {"EIO", EIO},
                 {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EAGAIN", EAGAIN}};
  for (const auto& e : kErrors) {
    if (name == e.name) {
      return e.value;
    }
  }
  if (name != "fifo") {
    badRule(rule);
  }
  return 0;
}

std::deque<Fault>& faults() {
  static std::deque<Fault>* all = [] {
    auto* list = new std::deque<Fault>;
    const char* spec = std::getenv("VORLIX_FAULTS");
    std::string_view rest = spec != nullptr ? spec : "";
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view whole = rest.substr(0, comma);
      std::string_view rule = whole;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      std::string_view parts[5];
      int n = 0;
      for (; n < 5 && !rule.empty(); ++n) {
        const std::size_t colon = rule.find(':');
        parts[n] = rule.substr(0, colon);
        rule = colon == std::string_view::npos ? std::string_view() : rule.substr(colon + 1);
      }
      if (n < 3 || !rule.empty()) {
        badRule(whole);
      }
      Fault& f = list->emplace_back();
      f.call = parts[0];
      f.suffix = parts[1];
      f.error = errorNamed(parts[2], whole);
      if (n >= 4) {
        f.count = std::strtol(std::string(parts[3]).c_str(), nullptr, 10);
      }
      if (n == 5) {
        f.after = std::strtol(std::string(parts[4]).c_str(), nullptr, 10);
      }
    }
    return list;
  }();
  return *all;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string pathOf(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The fault that applies to this call, if any, counted as used.
Fault* faultFor(std::string_view call, std::string_view path, std::string_view otherPath = {}) {
  for (Fault& f : faults()) {
    if (f.call != call || !(endsWith(path, f.suffix) || endsWith(otherPath, f.suffix))) {
      continue;
    }
    const long seen = f.used.fetch_add(1);
    if (seen < f.after || (f.count >= 0 && seen >= f.after + f.count)) {
      continue;
    }
    return &f;
  }
  return nullptr;
}

Fault* faultForDescriptor(std::string_view call, int fd) {
  for (const Fault& f : faults()) {
    if (f.call == call) {
      return faultFor(call, pathOf(fd));
    }
  }
  return nullptr;
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int failWith(int error) {
  errno = error;
  return -1;
}

// The fault of an open, if any: the error it fails with, or 0 once the file is replaced by a
// named pipe (or when no fault applies).
int openFault(const char* path, int flags) {
  Fault* f = faultFor("open", path);
  if (f == nullptr) {
    return 0;
  }
  if (f->error == 0 && (flags & O_CREAT) == 0) {
    ::unlink(path);
    ::mkfifo(path, 0666);
  }
  return f->error;
}

mode_t modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (const int error = openFault(path, flags); error != 0) {
    return failWith(error);
  }
  static auto next = real<OpenFunction>("open");
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (const int error = openFault(path, flags); error != 0) {
    return failWith(error);
  }
  static auto next = real<OpenFunction>("open64");
  return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (const int error = openFault(path, flags); error != 0) {
    return failWith(error);
  }
  static auto next = real<OpenAtFunction>("openat");
  return next(dir, path, flags, mode);
}

int rename(const char* from, const char* to) {
  if (Fault* f = faultFor("rename", from, to)) {
    return failWith(f->error);
  }
  static auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int stat(const char* path, struct stat* info) {
  if (Fault* f = faultFor("stat", path)) {
    return failWith(f->error);
  }
  static auto next = real<int (*)(const char*, struct stat*)>("stat");
  return next(path, info);
}

int unlink(const char* path) {
  if (Fault* f = faultFor("unlink", path)) {
    return failWith(f->error);
  }
  static auto next = real<int (*)(const char*)>("unlink");
  return next(path);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (Fault* f = faultForDescriptor("write", fd)) {
    return failWith(f->error);
  }
  static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, size);
}

int fsync(int fd) {
  if (Fault* f = faultForDescriptor("fsync", fd)) {
    return failWith(f->error);
  }
  static auto next = real<int (*)(int)>("fsync");
  return next(fd);
}

int ftruncate(int fd, off_t length) {
  if (Fault* f = faultForDescriptor("ftruncate", fd)) {
    return failWith(f->error);
  }
  static auto next = real<int (*)(int, off_t)>("ftruncate");
  return next(fd, length);
}

int flock(int fd, int operation) {
  if (Fault* f = faultForDescriptor("flock", fd); f != nullptr && (operation & LOCK_UN) == 0) {
    return failWith(f->error);
  }
  static auto next = real<int (*)(int, int)>("flock");
  return next(fd, operation);
}

}  // extern "C"
