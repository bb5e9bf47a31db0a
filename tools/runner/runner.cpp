#include "runner/runner.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "hosts/headless/headless_host.h"

namespace vorlix {

namespace {

// ---------------------------------------------------------------- script

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Splits off the first blank-separated word of `rest`.
std::string_view nextWord(std::string_view& rest) {
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < rest.size() && !isBlank(rest[n])) {
    ++n;
  }
  const std::string_view word = rest.substr(0, n);
  rest.remove_prefix(n);
  return word;
}

// A whole number of digits only, at most `limit`.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t limit) {
  if (text.empty() || text.size() > 18) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value > limit) {
    return std::nullopt;
  }
  return value;
}

constexpr std::int64_t kLongestScriptMs = 1'000'000'000'000;  // some 31 years

}  // namespace

std::optional<Key> keyNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"Up", {0, scan::kUp}},     {"Down", {0, scan::kDown}},
      {"Left", {0, scan::kLeft}}, {"Right", {0, scan::kRight}},
      {"Home", {0, scan::kHome}}, {"End", {0, scan::kEnd}},
      {"PgUp", {0, scan::kPgUp}}, {"PgDn", {0, scan::kPgDn}},
      {"Ins", {0, scan::kIns}},   {"Del", {0, scan::kDel}},
      {"Enter", {'\r', 0}},       {"Space", {' ', 0}},
      {"Esc", {27, 0}},           {"Backspace", {8, 0}},
      {"Tab", {'\t', 0}},
  };
  for (const Named& n : kNames) {
    if (n.name == name) {
      return n.key;
    }
  }
  if (name.size() == 1 && name[0] > ' ' && name[0] <= '~') {
    return Key{name[0], 0};
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const std::optional<std::int64_t> n = wholeNumber(name.substr(1), 10);
    if (n && *n >= 1 && name[1] != '0') {
      return Key{0, static_cast<std::uint8_t>(scan::kF1 + *n - 1)};
    }
  }
  if (name.size() == 3 && name.substr(0, 2) == "KP" && name[2] >= '0' && name[2] <= '9') {
    return Key{name[2], 0};
  }
  return std::nullopt;
}

std::variant<Script, ScriptError> parseScript(std::string_view text) {
  Script script;
  std::int64_t lastTime = 0;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    auto bad = [lineNumber](std::string message) {
      return ScriptError{lineNumber,
                         "script line " + std::to_string(lineNumber) + ": " + std::move(message)};
    };
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    std::string_view rest = line;
    while (!rest.empty() && isBlank(rest.front())) {
      rest.remove_prefix(1);
    }
    if (rest.empty() || rest.front() == '#') {
      continue;
    }

    ScriptEvent event;
    event.line = lineNumber;
    const std::string_view timeWord = nextWord(rest);
    const std::optional<std::int64_t> time = wholeNumber(timeWord, kLongestScriptMs);
    if (!time) {
      return bad("\"" + std::string(timeWord) + "\" is not a time in whole milliseconds");
    }
    if (*time < lastTime) {
      return bad("time " + std::to_string(*time) + " comes before the time of an earlier line (" +
                 std::to_string(lastTime) + ")");
    }
    lastTime = *time;
    event.timeMs = *time;

    const std::string_view action = nextWord(rest);
    if (action == "key") {
      event.action = ScriptEvent::Action::Keys;
      for (std::string_view name = nextWord(rest); !name.empty(); name = nextWord(rest)) {
        const std::optional<Key> key = keyNamed(name);
        if (!key) {
          return bad("\"" + std::string(name) + "\" is not a key name");
        }
        event.keys.push_back(*key);
      }
      if (event.keys.empty()) {
        return bad("key needs at least one key name");
      }
    } else if (action == "text") {
      event.action = ScriptEvent::Action::Keys;
      if (!rest.empty()) {
        rest.remove_prefix(1);  // the one blank after the word
      }
      for (const char c : rest) {
        if (c != '\t' && (c < ' ' || c > '~')) {
          return bad("text holds a character that is no key (byte " +
                     std::to_string(static_cast<unsigned char>(c)) + ")");
        }
        event.keys.push_back(Key{c, 0});
      }
    } else if (action == "png" || action == "json") {
      event.action = action == "png" ? ScriptEvent::Action::Png : ScriptEvent::Action::Json;
      event.path = std::string(trimmed(rest));
      if (event.path.empty()) {
        return bad(std::string(action) + " needs a file path");
      }
    } else if (action == "end") {
      event.action = ScriptEvent::Action::End;
      if (!trimmed(rest).empty()) {
        return bad("end takes no arguments");
      }
    } else if (action.empty()) {
      return bad("an action (key, text, png, json or end) must follow the time");
    } else {
      return bad("\"" + std::string(action) + "\" is not an action (key, text, png, json, end)");
    }
    script.events.push_back(std::move(event));
  }
  return script;
}

// ---------------------------------------------------------------- JSON

namespace {

// The screen's characters are those of the PC's character set; in JSON they are Unicode.
std::string unicodeText(std::string_view bytes) {
  static constexpr const char* kHighHalf[128] = {
      "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
      "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
      "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
      "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
      "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
      "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
      "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
      "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
  };
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 128) {
      out.push_back(c);
    } else {
      out += kHighHalf[b - 128];
    }
  }
  return out;
}

// A single-precision value as the shortest decimal that reads back as it.
double shortest(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double result = 0;
  std::from_chars(text, written.ptr, result);
  return result;
}

double millis(std::int64_t micros) {
  return static_cast<double>(micros) / 1000.0;
}

}  // namespace

nlohmann::ordered_json stateJson(const Game& g) {
  using json = nlohmann::ordered_json;
  Platform& p = g.platform;
  const Screen& screen = p.screen();
  const std::int64_t now = p.host().nowMicros();
  const BoardGeometry& b = g.board.geometry;
  const ActorState& a = g.actors;

  json j;
  j["timeMs"] = now / 1000;
  j["ticks"] = g.flow.ticks;
  j["screenMode"] = screen.mode();
  j["textColumns"] = screen.textColumns();
  json rows = json::array();
  for (const std::string& row : screen.textRows()) {
    rows.push_back(unicodeText(row));
  }
  j["textRows"] = std::move(rows);
  j["level"] = g.flow.level;
  j["livesLeft"] = g.flow.livesLeft;
  j["score"] = shortest(g.flow.score);
  j["lastLifeMark"] = shortest(g.flow.lastLifeMark);
  j["boxesLeft"] = g.board.boxesLeft;
  j["playerX"] = a.playerX;
  j["playerY"] = a.playerY;
  j["playerDirection"] = a.playerDirection;
  j["lastKey"] = unicodeText(a.lastKey);
  j["seekerX"] = a.seekerX;
  j["seekerY"] = a.seekerY;
  j["seekerDirection"] = a.seekerDirection;
  j["playerStep"] = g.board.playerStep;
  j["seekerStep"] = g.board.seekerStep;
  j["gapTime"] = g.board.gapTime;
  j["bonusLitTime"] = g.board.bonusLitTime;
  j["pointsPerLife"] = shortest(g.board.pointsPerLife);
  j["boxWidth"] = b.boxWidth;
  j["boxHeight"] = b.boxHeight;
  j["boxesAcross"] = b.boxesAcross;
  j["boxesDown"] = b.boxesDown;
  j["boardLeft"] = b.boardLeft;
  j["boardTop"] = b.boardTop;
  j["boardRight"] = b.boardRight;
  j["boardBottom"] = b.boardBottom;
  json ledger = json::array();
  const int down = std::clamp<int>(b.boxesDown, 0, BoxLedger::kSize);
  const int across = std::clamp<int>(b.boxesAcross, 0, BoxLedger::kSize);
  for (int row = 0; row < down; ++row) {
    json entries = json::array();
    for (int column = 0; column < across; ++column) {
      entries.push_back(g.board.ledger.at(column, row));
    }
    ledger.push_back(std::move(entries));
  }
  j["ledger"] = std::move(ledger);
  j["gapSecondsLeft"] = a.gapSecondsLeft;
  j["gapFromX"] = a.gapFromX;
  j["gapFromY"] = a.gapFromY;
  j["gapToX"] = a.gapToX;
  j["gapToY"] = a.gapToY;
  j["bonusRow"] = a.bonusRow;
  j["bonusColumn"] = a.bonusColumn;
  j["bonusWaitLeft"] = a.bonusWaitLeft;
  j["bonusLitLeft"] = a.bonusLitLeft;
  j["playerInitials"] = unicodeText(g.frontEnd.playerInitials);
  j["playerSlot"] = g.frontEnd.playerSlot;
  json table = json::array();
  for (const HighScoreEntry& row : g.frontEnd.highScores.rows) {
    json entry;
    entry["initials"] = unicodeText(row.initials);
    entry["score"] = shortest(row.score);
    entry["level"] = row.level;
    table.push_back(std::move(entry));
  }
  j["highScores"] = std::move(table);
  j["soundMode"] = p.soundMode() == SoundMode::Foreground ? "foreground" : "background";
  json sounds = json::array();
  for (const Tone& tone : p.toneLog()) {
    if (tone.startMicros > now) {
      break;  // still waiting in the queue
    }
    json sound;
    sound["startMs"] = millis(tone.startMicros);
    sound["frequency"] = tone.frequency;
    sound["durationMs"] = millis(tone.durationMicros);
    sounds.push_back(std::move(sound));
  }
  j["sounds"] = std::move(sounds);
  return j;
}

// ---------------------------------------------------------------- PNG

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}

// Encodes the picture; false when libpng gives up. Everything it touches after the jump
// point is made before it, as the jump requires.
bool encodePng(const std::vector<std::uint8_t>& rgb, int width, int height,
               std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(rgb.data()) + static_cast<std::size_t>(y) * width * 3;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const std::string& path, const Screen& screen) {
  std::vector<std::uint8_t> rgb;
  screen.renderRgb(rgb);
  const int width = screen.pixelWidth();
  const int height = Screen::kHeight;
  if (width <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
    throw std::runtime_error("the screen gave no picture to write to " + path);
  }
  std::vector<std::uint8_t> bytes;
  if (!encodePng(rgb, width, height, bytes)) {
    throw std::runtime_error("cannot encode the picture for " + path);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

// ---------------------------------------------------------------- command line and run

namespace {

constexpr const char* kUsage =
    "usage: vorlix-headless [--clock HH:MM:SS] [--tick-ms N] [--start-level N] "
    "[--model-byte N] [--dir DIR] SCRIPT";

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

struct SnapshotFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void writeJson(const std::string& path, const Game& g) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << stateJson(g).dump(2) << '\n';
  out.close();
  if (!out) {
    throw SnapshotFailed("cannot write " + path);
  }
}

}  // namespace

std::variant<RunnerOptions, std::string> parseRunnerOptions(const std::vector<std::string>& args) {
  RunnerOptions options;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 2 && arg.starts_with("--")) {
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
        if (value.empty() || ::stat(value.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
          return "--dir: \"" + value + "\" is not an existing directory";
        }
        options.directory = value;
      } else {
        return "unknown option " + arg + "\n" + kUsage;
      }
    } else if (!haveScript && !(arg.size() > 1 && arg[0] == '-')) {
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

int runHeadless(const std::vector<std::string>& args, std::ostream& err) {
  auto parsed = parseRunnerOptions(args);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    err << "vorlix-headless: " << *message << '\n';
    return 2;
  }
  const RunnerOptions options = std::get<RunnerOptions>(std::move(parsed));

  std::ifstream in(options.scriptPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    err << "vorlix-headless: cannot read the script " << options.scriptPath << '\n';
    return 2;
  }
  auto script = parseScript(text.str());
  if (const auto* error = std::get_if<ScriptError>(&script)) {
    err << "vorlix-headless: " << error->message << '\n';
    return 2;
  }

  HeadlessHost::Options hostOptions;
  hostOptions.startSecondOfDay = options.startSecondOfDay;
  hostOptions.tickMicros = options.tickMs * 1000;
  HeadlessHost host(hostOptions);
  Platform platform(host, options.directory);
  if (options.modelByte) {
    platform.setModelByte(*options.modelByte);
  }
  Game g(platform);
  g.flow.startLevel = static_cast<i16>(options.startLevel);

  for (const ScriptEvent& event : std::get<Script>(script).events) {
    const std::int64_t at = event.timeMs * 1000;
    switch (event.action) {
      case ScriptEvent::Action::Keys:
        host.scheduleKeys(at, event.keys);
        break;
      case ScriptEvent::Action::Png:
        host.scheduleAction(at, [&platform, path = event.path] {
          try {
            writePng(path, platform.screen());
          } catch (const std::runtime_error& e) {
            throw SnapshotFailed(e.what());
          }
        });
        break;
      case ScriptEvent::Action::Json:
        host.scheduleAction(at, [&g, path = event.path] { writeJson(path, g); });
        break;
      case ScriptEvent::Action::End:
        host.scheduleAction(at, [] { throw ScriptEnded{}; });
        break;
    }
  }

  try {
    runProgram(g);
  } catch (const ProgramEnd&) {
    return 0;
  } catch (const ScriptEnded&) {
    return 0;
  } catch (const SnapshotFailed& e) {
    err << "vorlix-headless: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace vorlix
