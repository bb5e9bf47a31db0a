#pragma once

// The names of the files the program keeps, shared by the game and the hosts and scripts that
// prepare or copy them.

#include <string>
#include <string_view>

namespace vorlix {

// The high-score table's file, in the folder the program keeps its files in.
inline constexpr std::string_view kHighScoreFileName = "VORLIX.HS";

// The path of the file `name` in `folder`; an empty folder is the current one.
inline std::string fileInFolder(std::string_view folder, std::string_view name) {
  if (folder.empty()) {
    return std::string(name);
  }
  std::string path(folder);
  if (path.back() != '/') {
    path += '/';
  }
  return path + std::string(name);
}

}  // namespace vorlix
