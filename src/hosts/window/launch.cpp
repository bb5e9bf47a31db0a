#include "hosts/window/launch.h"

#include <ostream>
#include <system_error>

namespace vorlix {

LaunchOrExit prepareLaunch(std::span<const std::string_view> args, const Environment& env,
                           std::ostream& out, std::ostream& err) {
  LaunchOrExit result;
  CommandLine line;
  try {
    line = parseCommandLine(args);
  } catch (const UsageError& e) {
    err << "vorlix: " << e.what() << '\n';
    result.exitStatus = kUsageExitStatus;
    return result;
  }
  if (line.help) {
    out << helpText();
    return result;
  }
  if (line.version) {
    out << versionText() << '\n';
    return result;
  }
  std::error_code error;
  if (line.dir && !std::filesystem::is_directory(*line.dir, error)) {
    err << "vorlix: --dir: \"" << *line.dir << "\" is not an existing folder\n";
    result.exitStatus = kUsageExitStatus;
    return result;
  }
  const std::optional<std::filesystem::path> data = playerDataFolder(env, line.dir);
  if (!data) {
    err << "vorlix: no folder for the high-score table: neither HOME nor XDG_DATA_HOME is set "
           "(or use --dir DIR)\n";
    result.exitStatus = kUsageExitStatus;
    return result;
  }
  try {
    makePlayerFolder(*data);
  } catch (const std::filesystem::filesystem_error& e) {
    // The game still plays; its saves will say that they failed.
    err << "vorlix: cannot make the folder " << *data << ": " << e.code().message() << '\n';
  }

  Settings settings;
  const std::optional<std::filesystem::path> file = settingsFile(env);
  if (file) {
    SettingsRead read = readSettingsFile(*file);
    for (const std::string& problem : read.problems) {
      err << "vorlix: " << file->string() << ": " << problem << " (ignored)\n";
    }
    settings = std::move(read.settings);
  }
  Launch launch;
  launch.dataFolder = *data;
  launch.window = chooseWindow(settings, line);
  launch.window.settingsFile = file;
  result.launch = std::move(launch);
  return result;
}

}  // namespace vorlix
