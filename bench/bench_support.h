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

// A fresh program on the headless backend whose files go to `directory`.
struct FreshGame {
  explicit FreshGame(const std::string& directory) : platform(host, directory) {}
  HeadlessHost host;
  Platform platform;
  Game game{platform};
};

// The same in a scratch directory of its own.
struct HeadlessGame {
  ScratchDirectory directory;
  FreshGame fresh{directory.path()};
  HeadlessHost& host = fresh.host;
  Platform& platform = fresh.platform;
  Game& game = fresh.game;
};

}  // namespace vorlix::bench
