#pragma once

// A whole file's bytes, for tests, tools and benchmarks that compare files; empty when it cannot
// be read.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/posix_io.h"

namespace vorlix {

inline std::string fileBytes(const std::filesystem::path& path) {
  // Anything a test or a benchmark makes is far below this.
  constexpr std::size_t kLargest = std::size_t{256} << 20;
  FileRead read = readWholeFile(path.string(), kLargest);
  return read.ok() ? std::move(read.bytes) : std::string();
}

}  // namespace vorlix
