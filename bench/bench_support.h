#pragma once

// What the benchmarks share: a game on the headless backend in a scratch directory.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "flow/game.h"
#include "platform/headless/headless_host.h"

namespace vorlix::bench {

// A directory of its own for the high-score file, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct HeadlessGame {
  ScratchDirectory directory;
  HeadlessHost host;
  Platform platform{host, directory.path()};
  Game game{platform};
};

}  // namespace vorlix::bench
