#pragma once

// A whole file's bytes, for tests, tools and benchmarks that compare files; empty when it cannot
// be read.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vorlix {

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorlix
