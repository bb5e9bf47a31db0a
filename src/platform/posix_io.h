#pragma once

// The pieces of the system calls that the file services, the replays, the scripts and the
// settings share: writing a whole buffer, reading a whole file within a bound, and replacing a
// file whole or not at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorlix {

// Writes all of `bytes` to `fd`, going on where a signal cut a write short. False on any
// failure, with errno telling which (EIO for a write that wrote nothing); `written`, when
// given, then says how many of the bytes went in before it.
bool writeAll(int fd, std::string_view bytes, std::size_t* written = nullptr);

// A whole file as read by readWholeFile.
struct FileRead {
  enum class Problem {
    None,        // read: `bytes` holds the file, or its first `bound` bytes
    CannotOpen,  // `error` says why (ENOENT: there is no such file)
    Directory,   // a folder
    NotPlain,    // a pipe, a device, a socket: nothing that is read from its start to its end
    CannotRead,  // `error` says why; `bytes` holds what was read before
  };
  Problem problem = Problem::None;
  int error = 0;
  std::string bytes;
  // The end of the file came within the bound. When not, the file goes on beyond `bytes`.
  bool whole = false;

  bool ok() const { return problem == Problem::None; }
};

// Reads the file at `path` from its start, `bound` bytes at the most. Only a plain file is read,
// and nothing ever waits: the file is opened without blocking (a named pipe in its place would
// otherwise hold the open until somebody writes into it) and read only when what was opened is
// a plain file. Reading stops at the bound, so a huge file (or a sparse one of many gigabytes)
// costs no more than the bound.
FileRead readWholeFile(const std::string& path, std::size_t bound);

// The file a name stands for: a symbolic link's final target, so that a file replaced through
// a link is the one the link points to and the link stays; otherwise the name itself. Nothing
// when the link leads nowhere.
std::optional<std::string> linkTarget(const std::string& path);

// A file replaced whole or not at all: what is written goes to a temporary file beside the
// target, which takes the target's place only when it is complete and on the disk; the folder
// is synced after it. Until then, and whenever anything fails, the old file stays as it was and
// the temporary file goes.
class FileReplacement {
 public:
  // Where it went wrong, and errno then.
  struct Failure {
    enum class Step { Create, Write, Rename };
    Step step = Step::Create;
    int error = 0;
  };

  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the temporary file `temporary` (in the target's folder; one left there by a
  // replacement cut short is removed first) to take the place of `target`, with the target's
  // permissions when it exists.
  std::optional<Failure> begin(const std::string& target, const std::string& temporary);
  // Adds `bytes` to the temporary file.
  std::optional<Failure> write(std::string_view bytes);
  // The temporary file synced and closed, then renamed over the target.
  std::optional<Failure> commit();

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
};

// Replaces the file at `path` (a link's target) with `bytes` as above, through a temporary file
// of this process's own beside it. The failure when it could not.
std::optional<FileReplacement::Failure> replaceFile(const std::string& path,
                                                    std::string_view bytes);

}  // namespace vorlix
