/*
 * Turns the argument list into a filled RunnerOptions, or into the text of the first problem met.
 * The arguments are read once from left to right: a long option takes the argument after it as its
 * value, and one plain argument is the script path. A repeated option overwrites its earlier
 * value, which runHeadless relies on when it puts the script's options before the command line's.
 * The small parsers above the loop return nothing for bad text, and the loop words the message.
 */
#include "runner/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "hosts/script/text.h"

namespace vorlix {

namespace {

constexpr const char* kUsage =
    "usage: vorlix-headless [--clock HH:MM:SS] [--tick-ms N] [--start-level N] "
    "[--model-byte N] [--dir DIR] SCRIPT";

// Seconds since midnight. The fixed length and the two colons force two characters per field, so
// "9:00:00" is refused and "09:00:00" gives 32400. The largest result is 86399, from "23:59:59".
std::optional<int> clockSeconds(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
    return std::nullopt;
  }
  const auto h = wholeNumber(text.substr(0, 2), 23);
  const auto m = wholeNumber(text.substr(3, 2), 59);
  const auto s = wholeNumber(text.substr(6, 2), 59);
  if (!h || !m || !s) {
    return std::nullopt;
  }
  return static_cast<int>(*h * 3600 + *m * 60 + *s);
}

std::optional<int> modelByteValue(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    // Hexadecimal digits only: from_chars would take a sign after the "0x".
    if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
      return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // At most four digits reach this point, so the value cannot overflow an int and the range test
    // does the rest: "0x00FF" gives 255, while "0x0100" gives 256 and is refused.
    if (ec != std::errc() || end != text.data() + text.size() || value > 255) {
      return std::nullopt;
    }
    return value;
  }
  const auto value = wholeNumber(text, 255);
  if (!value) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

}  // namespace

std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args) {
  RunnerOptions options;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 2 && arg.starts_with("--")) {
      // Tested before the name is looked at, so an unknown option in last place gets this message
      // too.
      if (i + 1 >= args.size()) {
        return arg + " needs a value\n" + kUsage;
      }
      const std::string& value = args[++i];
      if (arg == "--clock") {
        const auto seconds = clockSeconds(value);
        if (!seconds) {
          return "--clock needs a time of day as HH:MM:SS, not \"" + value + "\"";
        }
        options.startSecondOfDay = *seconds;
      } else if (arg == "--tick-ms") {
        const auto ms = wholeNumber(value, 3'600'000);
        if (!ms || *ms < 1) {
          return "--tick-ms needs a whole number of milliseconds from 1, not \"" + value + "\"";
        }
        options.tickMs = *ms;
      } else if (arg == "--start-level") {
        // The upper limit matters because runHeadless narrows the level to i16.
        const auto level = wholeNumber(value, 32767);
        if (!level || *level < 1) {
          return "--start-level needs a level from 1 to 32767, not \"" + value + "\"";
        }
        options.startLevel = static_cast<int>(*level);
      } else if (arg == "--model-byte") {
        const auto byte = modelByteValue(value);
        if (!byte) {
          return "--model-byte needs 0 to 255 (or 0x00 to 0xFF), not \"" + value + "\"";
        }
        options.modelByte = *byte;
      } else if (arg == "--dir") {
        struct stat info {};
        // stat follows symbolic links, so a link to a directory passes. An empty value is refused
        // here, although an empty field means the current directory.
        if (value.empty() || ::stat(value.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
          return "--dir: \"" + value + "\" is not an existing directory";
        }
        options.directory = value;
      } else {
        return "unknown option " + arg + "\n" + kUsage;
      }
    } else if (!haveScript && !(arg.size() > 1 && arg[0] == '-')) {
      // A lone "-" also lands here and is taken as a path.
      options.scriptPath = arg;
      haveScript = true;
    } else {
      return (haveScript ? "more than one script: " : "unknown option ") + arg + "\n" + kUsage;
    }
  }
  if (!haveScript) {
    return std::string("no script given\n") + kUsage;
  }
  return options;
}

}  // namespace vorlix
