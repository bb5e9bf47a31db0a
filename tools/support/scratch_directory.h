#pragma once

// A directory of its own for a run's files (the high-score file), removed with everything in it
// at the end, permissions a test took away given back first.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorlix {

class ScratchDirectory {
 public:
  // A new directory in the system's temporary folder, named after `prefix`; path() is empty
  // when none could be made. Where the C library draws its names from a clock that moves by
  // whole milliseconds (the page's build), a second directory made within the same one draws
  // the first's name every time: a number before the drawn part tells them apart.
  explicit ScratchDirectory(std::string_view prefix = "vorlix") {
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::string pattern = (std::filesystem::temp_directory_path() /
                             (std::string(prefix) + "-" + std::to_string(attempt) + "-XXXXXX"))
                                .string();
      if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
      } else if (errno != EEXIST) {
        return;
      }
    }
  }
  ~ScratchDirectory() {
    if (path_.empty()) {
      return;
    }
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vorlix
