/*
 * Turns the command line, the environment and the settings file into a Launch, or into an exit
 * status with a message on one of the streams. Help and version answer before any folder is
 * touched, and the data folder is settled before a replay is prepared, since the replay's scratch
 * folder is derived from it. Bad usage, a missing data folder setting or an unusable replay ends
 * the start, while a folder that cannot be made or a bad setting is only reported.
 */
#include "hosts/window/launch.h"

#include <ostream>
#include <system_error>

#include "flow/game.h"
#include "hosts/realtime/replay.h"
#include "hosts/realtime/watched_replay.h"

namespace vorlix {

namespace {

// Reads the replay to watch and puts its table into a scratch folder beside the replays;
// the message when it cannot.
std::optional<std::string> prepareReplay(const std::string& path,
                                         const std::filesystem::path& dataFolder,
                                         WatchedReplay& replay) {
  std::string text;
  if (std::optional<std::string> problem = readScriptFile(path, text)) {
    return *problem;
  }
  replay.folder = std::filesystem::path(replaysFolder(dataFolder.string())) / "watching";
  std::error_code error;
  // Clears what an earlier watched replay left, so its files cannot mix with this one's. A folder
  // that does not exist is no error here.
  std::filesystem::remove_all(replay.folder, error);
  if (!error) {
    std::filesystem::create_directories(replay.folder, error);
  }
  // Covers both steps: when the removal fails, the creation is skipped and the first error is
  // still the one reported.
  if (error) {
    return "cannot make " + replay.folder.string() + ": " + error.message();
  }
  WatchedRun run;
  std::optional<std::string> problem = prepareWatchedRun(text, replay.folder.string(), run);
  // Filled in even when there is a problem; the caller then drops the whole replay.
  replay.script = std::move(run.script);
  replay.options = run.options;
  return problem;
}

}  // namespace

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
  // The error_code form returns false instead of throwing, so a path that cannot be examined gets
  // the same message as one that is missing. Unlike the default folder, one named by --dir is not
  // created.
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
  // Without a config home the settings keep their defaults, and the launch carries no settings
  // file.
  if (file) {
    SettingsRead read = readSettingsFile(*file);
    for (const std::string& problem : read.problems) {
      err << "vorlix: " << file->string() << ": " << problem << " (ignored)\n";
    }
    settings = std::move(read.settings);
  }
  Launch launch;
  launch.dataFolder = *data;
  if (line.replay) {
    WatchedReplay replay;
    if (std::optional<std::string> problem = prepareReplay(*line.replay, *data, replay)) {
      err << "vorlix: --replay: " << *problem << '\n';
      result.exitStatus = kUsageExitStatus;
      return result;
    }
    // A torn line is only noted, and the replay is still watched.
    if (replay.script.tornLine != 0) {
      err << "vorlix: --replay: " << tornLineNote(replay.script.tornLine) << '\n';
    }
    launch.replay = std::move(replay);
  }
  launch.window = chooseWindow(settings, line);
  // Set after chooseWindow, whose result replaces the whole window member.
  launch.window.settingsFile = file;
  launch.server = settings.server;
  launch.submit = line.submit;
  // The launch is filled in only here, so each early return above leaves it empty.
  result.launch = std::move(launch);
  return result;
}

}  // namespace vorlix
