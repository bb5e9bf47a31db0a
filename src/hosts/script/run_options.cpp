/*
 * Turns a list of words into RunnerOptions, or into a message at the first bad word, for the
 * runner's command line and for a script's options line alike. parseRunnerOptions separates names
 * from values and decides which names may stand there; takeOption then checks one value and stores
 * it. The values gather in one RunnerOptions that starts from the defaults, so an option not given
 * keeps its default.
 */
#include "hosts/script/run_options.h"

#include <sys/stat.h>

#include <string_view>

#include "hosts/script/text.h"

namespace vorlix {

namespace {

constexpr const char* kUsage =
    "usage: vorlix-headless [--clock HH:MM:SS] [--tick-ms N] [--start-level N] "
    "[--model-byte N] [--dir DIR] SCRIPT";

#ifndef VORLIX_VERSION
#define VORLIX_VERSION "0"
#endif

// The names whose value parseRunnerOptions looks for after an = or in the next word. Each needs a
// branch in takeOption, and a branch there without an entry here is never reached.
constexpr std::string_view kOptionsTakingValues[] = {"--clock", "--tick-ms", "--start-level",
                                                     "--model-byte", "--dir"};

// Wording for messages only; setsUpARun makes the decision, so the two must be kept in step by
// hand.
constexpr std::string_view kScriptsOwn = "--clock, --tick-ms, --start-level and --model-byte";

// What a script's options line may hold: the options that set a run up. A script from someone
// else must not choose where the run's files go, and it is no command line to ask for help on.
bool setsUpARun(std::string_view name) {
  return name != "--dir";
}

bool takesValue(std::string_view name) {
  for (const std::string_view option : kOptionsTakingValues) {
    if (option == name) {
      return true;
    }
  }
  return false;
}

// One option and its value; the message when the value is bad.
std::optional<std::string> takeOption(const std::string& name, const std::string& value,
                                      RunnerOptions& options) {
  if (name == "--clock") {
    const auto seconds = clockSeconds(value);
    if (!seconds) {
      return "--clock needs a time of day as HH:MM:SS, not " + shownText(value);
    }
    options.startSecondOfDay = *seconds;
  } else if (name == "--tick-ms") {
    // 3'600'000 ms, one hour, is the most a tick may take; 0 passes wholeNumber and is turned down
    // by the test after it.
    const auto ms = wholeNumber(value, 3'600'000);
    if (!ms || *ms < 1) {
      return "--tick-ms needs a whole number of milliseconds from 1, not " + shownText(value);
    }
    options.tickMs = *ms;
  } else if (name == "--start-level") {
    const auto level = wholeNumber(value, 32767);
    if (!level || *level < 1) {
      return "--start-level needs a level from 1 to 32767, not " + shownText(value);
    }
    options.startLevel = static_cast<int>(*level);
  } else if (name == "--model-byte") {
    const auto byte = byteValue(value);
    if (!byte) {
      return "--model-byte needs 0 to 255 (or 0x00 to 0xFF), not " + shownText(value);
    }
    options.modelByte = *byte;
  } else if (name == "--dir") {
    struct stat info {};
    // An empty value is refused because an empty `directory` stands for the current one. stat
    // follows links, so a link to a directory will do.
    if (value.empty() || ::stat(value.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return "--dir: " + shownText(value) + " is not an existing directory";
    }
    options.directory = value;
  } else {
    return "unknown option " + shownText(name) + "\n" + kUsage;
  }
  return std::nullopt;
}

}  // namespace

std::string runnerVersion() {
  return std::string("vorlix-headless ") + VORLIX_VERSION;
}

const char* const kRunnerHelp =
    "usage: vorlix-headless [OPTIONS] SCRIPT\n"
    "Runs the whole game with no window, no sound and no real time, following SCRIPT: timed\n"
    "key presses and snapshots (see the README). The same script always gives the same\n"
    "screens, states and files.\n"
    "\n"
    "  --clock HH:MM:SS   time of day when the program starts (also the random seed);\n"
    "                     default 12:00:00\n"
    "  --tick-ms N        virtual milliseconds one tick of play takes; default 55\n"
    "  --start-level N    every game starts at level N (a testing aid); default 1\n"
    "  --model-byte N     what the machine's model byte reads (decimal or 0x..); default 0xFF\n"
    "  --dir DIR          the folder VORLIX.HS is read from and written to; default the\n"
    "                     current folder\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "An option's value may also follow an = (--dir=DIR).\n"
    "\n"
    "A script's first line may be \"# options: ...\" with options as above; options on the\n"
    "command line win over it.\n"
    "Exit status: 0 at the script's end or when the game quits, 2 for a bad option or script\n"
    "line, 1 for a run-time error.\n";

std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args,
                                                            bool needScript) {
  RunnerOptions options;
  bool haveScript = false;
  // A script's options line is no command line: its messages end without the usage.
  const std::string usage = needScript ? std::string("\n") + kUsage : std::string();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // On a command line a bare -- is too short for this branch and ends below as an error, while a
    // lone - counts as a script path.
    if (arg.size() > 2 && arg.starts_with("--")) {
      // The first = splits the word: --dir=a=b gives the name --dir and the value a=b. Without
      // one, npos makes substr take the whole word.
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const bool known = takesValue(name) || name == "--help" || name == "--version";
      // Known names barred from a script get a message of their own, before their value is looked
      // at; unknown names go on to the check below.
      if (!needScript && known && !(takesValue(name) && setsUpARun(name))) {
        return shownText(name) + " may not stand in a script's options line (only " +
               std::string(kScriptsOwn) + ")";
      }
      // Returns at once, so later words go unchecked and no script is needed; a bad word before it
      // has already ended the parse.
      if (arg == "--help" || arg == "--version") {
        (arg == "--help" ? options.help : options.version) = true;
        return options;
      }
      if (!takesValue(name)) {
        return "unknown option " + shownText(name) +
               (needScript ? usage
                           : " (only " + std::string(kScriptsOwn) +
                                 " may stand in a script's options line)");
      }
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 >= args.size()) {
        return shownText(arg) + " needs a value" + usage;
      } else {
        // The next word is the value whatever it looks like, even one that starts with --; the
        // increment keeps the loop from reading it again as an option.
        value = args[++i];
      }
      if (std::optional<std::string> error = takeOption(name, value, options)) {
        return *error;
      }
    } else if (needScript && !haveScript && !(arg.size() > 1 && arg[0] == '-')) {
      options.scriptPath = arg;
      haveScript = true;
    } else if (haveScript) {
      return "more than one script: " + shownText(arg) + usage;
    } else {
      return (needScript ? "unknown option " : "not an option: ") + shownText(arg) + usage;
    }
  }
  if (needScript && !haveScript) {
    return std::string("no script given\n") + kUsage;
  }
  return options;
}

}  // namespace vorlix
