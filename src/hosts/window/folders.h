#pragma once

// Where the player's own files live, as today's desktops keep them: the high-score table in the
// data folder ($XDG_DATA_HOME/vorlix, ~/.local/share/vorlix when that is not set), the settings
// in the config folder ($XDG_CONFIG_HOME/vorlix, ~/.config/vorlix). The same table file can be
// copied in and out of that folder: its name and format are the game's own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlix {

// Reads one environment variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The program's own environment.
Environment processEnvironment();

// The folder of VORLIX.HS and of the player's other files: `dirOption` (--dir) when given, else
// vorlix/ in the data home. Nullopt when neither HOME nor XDG_DATA_HOME names a folder. The
// folder may not exist yet: see makePlayerFolder.
std::optional<std::filesystem::path> playerDataFolder(
    const Environment& env, const std::optional<std::string>& dirOption = std::nullopt);

// The settings file, vorlix/vorlix.conf in the config home; nullopt without a home.
std::optional<std::filesystem::path> settingsFile(const Environment& env);

// Makes `folder` and the folders above it that are missing, the new ones readable by the
// player alone. Throws std::filesystem::filesystem_error.
void makePlayerFolder(const std::filesystem::path& folder);

}  // namespace vorlix
