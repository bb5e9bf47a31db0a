/*
 * Reads whole files up to a bound and replaces files so that a failure before the rename leaves
 * the old contents in place. A replacement goes through begin, write and commit in that order: the
 * bytes go to a temporary file, which is synced and then renamed over the target. Steps report
 * failure by value with an errno, and the destructor closes and deletes whatever an unfinished
 * replacement left. replaceFile runs the whole sequence on the file a symbolic link leads to.
 */
#include "platform/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vorlix {

namespace {

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so the result can always be
// opened as a directory.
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

// A file system that cannot sync at all is no reason to refuse a write.
bool synced(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

}  // namespace

// On false, errno tells why; `written`, when given, receives the count of bytes that went out, on
// failure too.
bool writeAll(int fd, std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A write of zero bytes sets no errno, so one is supplied for the caller to report.
    if (n == 0) {
      errno = EIO;
    }
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (written != nullptr) {
    *written = done;
  }
  return ok;
}

FileRead readWholeFile(const std::string& path, std::size_t bound) {
  FileRead read;
  // O_NONBLOCK keeps the open from hanging on a pipe with no writer; the type check below then
  // turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    read.problem = FileRead::Problem::CannotOpen;
    read.error = errno;
    return read;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    read.problem = FileRead::Problem::CannotOpen;
    read.error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    read.problem = FileRead::Problem::Directory;
  } else if (!S_ISREG(info.st_mode)) {
    read.problem = FileRead::Problem::NotPlain;
  }
  if (!read.ok()) {
    ::close(fd);
    return read;
  }
  // The size the file has now is only a hint: it may grow or shrink while it is read.
  const auto size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  // The extra byte shows whether the file goes on past the bound. With bound 10, a 10-byte file
  // leaves one byte free and the next read returns 0, so it is whole; a 12-byte file fills all 11
  // and the loop stops without setting `whole`.
  read.bytes.resize(std::min(bound, size) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == read.bytes.size()) {
      if (done > bound) {
        break;  // a byte beyond the bound: the file goes on
      }
      read.bytes.resize(std::min(bound + 1, done * 2 + 4096));
    }
    const ssize_t n = ::read(fd, read.bytes.data() + done, read.bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      read.problem = FileRead::Problem::CannotRead;
      read.error = errno;
      break;
    }
    if (n == 0) {
      read.whole = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  read.bytes.resize(std::min(done, bound));
  ::close(fd);
  return read;
}

std::optional<std::string> linkTarget(const std::string& path) {
  struct stat info {};
  // A rename onto a link would replace the link itself, so the path behind it is needed. A path
  // that does not exist yet is returned unchanged.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return path;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return std::nullopt;
  }
  std::string target = resolved;
  std::free(resolved);
  return target;
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

std::optional<FileReplacement::Failure> FileReplacement::begin(const std::string& target,
                                                               const std::string& temporary) {
  target_ = target;
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
    return Failure{Failure::Step::Create, errno};
  }
  fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    return Failure{Failure::Step::Create, errno};
  }
  // Set only once the file has been created here, so the destructor never deletes a file that this
  // object did not make.
  temporary_ = temporary;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    ::fchmod(fd_, info.st_mode & 07777);
  }
  return std::nullopt;
}

std::optional<FileReplacement::Failure> FileReplacement::write(std::string_view bytes) {
  if (fd_ < 0 || !writeAll(fd_, bytes)) {
    return Failure{Failure::Step::Write, fd_ < 0 ? EBADF : errno};
  }
  return std::nullopt;
}

std::optional<FileReplacement::Failure> FileReplacement::commit() {
  if (fd_ < 0) {
    return Failure{Failure::Step::Write, EBADF};
  }
  // The data safely on the disk before it replaces the old file.
  const bool onDisk = synced(fd_);
  // Kept because close may overwrite errno.
  const int syncError = errno;
  const int closed = ::close(fd_);
  // Cleared even when close fails, so that the destructor does not close the descriptor again.
  fd_ = -1;
  if (!onDisk || closed != 0) {
    return Failure{Failure::Step::Write, onDisk ? errno : syncError};
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return Failure{Failure::Step::Rename, errno};
  }
  temporary_.clear();
  // Syncing the directory makes the rename itself last through a crash. The new file is already in
  // place, so failure here is not reported.
  const int dir = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

std::optional<FileReplacement::Failure> replaceFile(const std::string& path,
                                                    std::string_view bytes) {
  const std::optional<std::string> target = linkTarget(path);
  if (!target) {
    return FileReplacement::Failure{FileReplacement::Failure::Step::Create, ENOENT};
  }
  FileReplacement replacement;
  // The temporary stands beside the target because rename cannot cross file systems; the process
  // number keeps two running programs from sharing one name.
  std::optional<FileReplacement::Failure> failure =
      replacement.begin(*target, *target + "." + std::to_string(::getpid()) + ".tmp");
  if (!failure) {
    failure = replacement.write(bytes);
  }
  if (!failure) {
    failure = replacement.commit();
  }
  return failure;
}

}  // namespace vorlix
