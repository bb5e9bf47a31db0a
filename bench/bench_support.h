#pragma once

// What the benchmarks share: a game on the headless backend in a scratch directory.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace vorlix::bench {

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
