/*
 * Chooses the paths of the player's files from an environment passed in as a function, and makes
 * folders on disk. The data and settings lookups share one rule for the base folder and never
 * check that the result exists. A path has to be chosen first, then given to makePlayerFolder,
 * which is the one function here that writes.
 */
#include "hosts/window/folders.h"

#include <cstdlib>
#include <system_error>

namespace vorlix {

namespace {

namespace fs = std::filesystem;

// A base folder named by `variable`, else `fallback` under the home folder. A variable that is
// empty or not an absolute path counts as not set, as the desktops' rules for these folders say.
std::optional<fs::path> baseFolder(const Environment& env, std::string_view variable,
                                   std::string_view fallback) {
  if (const std::optional<std::string> value = env(variable);
      value && !value->empty() && fs::path(*value).is_absolute()) {
    return fs::path(*value);
  }
  if (const std::optional<std::string> home = env("HOME");
      home && !home->empty() && fs::path(*home).is_absolute()) {
    return fs::path(*home) / fallback;
  }
  return std::nullopt;
}

}  // namespace

Environment processEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // The name is copied because getenv needs a terminating zero, which a string_view does not
    // promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
      return std::nullopt;
    }
    return std::string(value);
  };
}

std::optional<fs::path> playerDataFolder(const Environment& env,
                                         const std::optional<std::string>& dirOption) {
  if (dirOption) {
    return fs::path(*dirOption);
  }
  if (std::optional<fs::path> base = baseFolder(env, "XDG_DATA_HOME", ".local/share")) {
    return *base / "vorlix";
  }
  return std::nullopt;
}

std::optional<fs::path> settingsFile(const Environment& env) {
  if (std::optional<fs::path> base = baseFolder(env, "XDG_CONFIG_HOME", ".config")) {
    return *base / "vorlix" / "vorlix.conf";
  }
  return std::nullopt;
}

void makePlayerFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    return;
  }
  // Parents come first, since create_directory makes one level only. The recursion stops at an
  // existing folder, a root or the first part of a relative path.
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    makePlayerFolder(folder.parent_path());
  }
  std::error_code ignored;
  // False can also mean that the folder appeared meanwhile, which is no error.
  if (!fs::create_directory(folder, error) && !fs::is_directory(folder, ignored)) {
    throw fs::filesystem_error("cannot make the folder", folder, error);
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

}  // namespace vorlix
