#include "state/state_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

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

// A number's text laid out as the JSON libraries write a double: plain digits with ".0" for a
// whole number below 1e15, a point inside the digits, "0.000ddd" down to 1e-4, and an exponent
// of at least two digits beyond.
std::string doubleLayout(std::string_view digits, int point, bool negative) {
  // `digits` without leading or trailing zeros; the point stands after `point` of them.
  std::string out = negative ? "-" : "";
  const int k = static_cast<int>(digits.size());
  const int n = point;
  if (k == 0) {
    return out + "0.0";
  }
  if (k <= n && n <= 15) {
    return out + std::string(digits) + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
  }
  if (0 < n && n <= 15) {
    return out + std::string(digits.substr(0, static_cast<std::size_t>(n))) + "." +
           std::string(digits.substr(static_cast<std::size_t>(n)));
  }
  if (-4 < n && n <= 0) {
    return out + "0." + std::string(static_cast<std::size_t>(-n), '0') + std::string(digits);
  }
  out += digits.substr(0, 1);
  if (k > 1) {
    out += "." + std::string(digits.substr(1));
  }
  const int exponent = n - 1;
  char text[16];
  std::snprintf(text, sizeof text, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return out + text;
}

// Fixed-notation text ("-12.5", "0.0001", "1250") laid out as above.
std::string fromFixed(std::string_view fixed) {
  const bool negative = !fixed.empty() && fixed.front() == '-';
  if (negative) {
    fixed.remove_prefix(1);
  }
  std::string digits;
  int point = -1;
  for (const char c : fixed) {
    if (c == '.') {
      point = static_cast<int>(digits.size());
    } else {
      digits += c;
    }
  }
  if (point < 0) {
    point = static_cast<int>(digits.size());
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return negative ? "-0.0" : "0.0";
  }
  point -= static_cast<int>(first);
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  return doubleLayout(digits, point, negative);
}

// The shortest scientific text ("1.25e+03") that reads back as `value`.
std::string shortestScientific(float value) {
  char text[64];
#ifdef __cpp_lib_to_chars
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return std::string(text, static_cast<std::size_t>(written.ptr - text));
#else
  // Without the library's own: the fewest digits, rounded correctly, that read back as it.
  for (int digits = 1;; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    if (digits >= 9 || std::strtof(text, nullptr) == value) {
      return text;
    }
  }
#endif
}

// A single-precision value as the shortest decimal that reads back as it.
std::string singleText(float value) {
  const std::string written = shortestScientific(value);
  std::string_view text = written;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e)) {
    if (c != '.') {
      digits += c;
    }
  }
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  digits.erase(digits.find_last_not_of('0') + 1);
  if (digits.empty()) {
    return negative ? "-0.0" : "0.0";
  }
  return doubleLayout(digits, exponent + 1, negative);
}

// Microseconds as milliseconds, exactly.
std::string millisText(std::int64_t micros) {
  const bool negative = micros < 0;
  const auto magnitude = static_cast<std::uint64_t>(negative ? -micros : micros);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%03llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 1000),
                static_cast<unsigned long long>(magnitude % 1000));
  return fromFixed(text);
}

// Text as a JSON string, quotes and all: the screen's characters as Unicode, quotes, backslashes
// and control characters escaped.
std::string quoted(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : unicodeText(bytes)) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Objects and arrays written out as they are built, two blanks a level; an empty one is "{}"
// or "[]".
class JsonWriter {
 public:
  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  // A member's name; its value follows.
  void key(std::string_view name) {
    item();
    out_ += quoted(name) + ": ";
    named_ = true;
  }
  // A value already in JSON's form.
  void raw(std::string_view text) {
    item();
    out_ += text;
  }
  void number(std::int64_t value) { raw(std::to_string(value)); }
  void text(std::string_view value) { raw(quoted(value)); }
  std::string take() { return std::move(out_); }

 private:
  // Before a value or a member: the comma and the line of the level it stands on.
  void item() {
    if (named_) {
      named_ = false;
      return;
    }
    if (empty_.empty()) {
      return;
    }
    out_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
    out_.append(2 * empty_.size(), ' ');
  }
  void open(char bracket) {
    item();
    out_ += bracket;
    empty_.push_back(true);
  }
  void close(char bracket) {
    if (!empty_.back()) {
      out_ += '\n';
      out_.append(2 * (empty_.size() - 1), ' ');
    }
    empty_.pop_back();
    out_ += bracket;
  }

  std::string out_;
  std::vector<bool> empty_;  // for each level open: nothing written in it yet
  bool named_ = false;       // a member's name was just written
};

}  // namespace

std::string stateJson(const Game& g) {
  Platform& p = g.platform;
  const Screen& screen = p.screen();
  const std::int64_t now = p.host().nowMicros();
  const BoardGeometry& b = g.board.geometry;
  const ActorState& a = g.actors;

  JsonWriter j;
  const auto member = [&j](std::string_view name, std::int64_t value) {
    j.key(name);
    j.number(value);
  };
  const auto single = [&j](std::string_view name, float value) {
    j.key(name);
    j.raw(singleText(value));
  };
  const auto text = [&j](std::string_view name, std::string_view value) {
    j.key(name);
    j.text(value);
  };
  j.beginObject();
  member("timeMs", now / 1000);
  member("ticks", g.flow.ticks);
  member("screenMode", screen.mode());
  member("textColumns", screen.textColumns());
  j.key("textRows");
  j.beginArray();
  for (const std::string& row : screen.textRows()) {
    j.text(row);
  }
  j.endArray();
  member("level", g.flow.level);
  member("livesLeft", g.flow.livesLeft);
  single("score", g.flow.score);
  single("lastLifeMark", g.flow.lastLifeMark);
  member("boxesLeft", g.board.boxesLeft);
  member("playerX", a.playerX);
  member("playerY", a.playerY);
  member("playerDirection", a.playerDirection);
  text("lastKey", a.lastKey);
  member("seekerX", a.seekerX);
  member("seekerY", a.seekerY);
  member("seekerDirection", a.seekerDirection);
  member("playerStep", g.board.playerStep);
  member("seekerStep", g.board.seekerStep);
  member("gapTime", g.board.gapTime);
  member("bonusLitTime", g.board.bonusLitTime);
  single("pointsPerLife", g.board.pointsPerLife);
  member("boxWidth", b.boxWidth);
  member("boxHeight", b.boxHeight);
  member("boxesAcross", b.boxesAcross);
  member("boxesDown", b.boxesDown);
  member("boardLeft", b.boardLeft);
  member("boardTop", b.boardTop);
  member("boardRight", b.boardRight);
  member("boardBottom", b.boardBottom);
  j.key("ledger");
  j.beginArray();
  const int down = std::clamp<int>(b.boxesDown, 0, BoxLedger::kSize);
  const int across = std::clamp<int>(b.boxesAcross, 0, BoxLedger::kSize);
  for (int row = 0; row < down; ++row) {
    j.beginArray();
    for (int column = 0; column < across; ++column) {
      j.number(g.board.ledger.at(column, row));
    }
    j.endArray();
  }
  j.endArray();
  member("gapSecondsLeft", a.gapSecondsLeft);
  member("gapFromX", a.gapFromX);
  member("gapFromY", a.gapFromY);
  member("gapToX", a.gapToX);
  member("gapToY", a.gapToY);
  member("bonusRow", a.bonusRow);
  member("bonusColumn", a.bonusColumn);
  member("bonusWaitLeft", a.bonusWaitLeft);
  member("bonusLitLeft", a.bonusLitLeft);
  text("playerInitials", g.frontEnd.playerInitials);
  member("playerSlot", g.frontEnd.playerSlot);
  j.key("highScores");
  j.beginArray();
  for (const HighScoreEntry& row : g.frontEnd.highScores.rows) {
    j.beginObject();
    text("initials", row.initials);
    single("score", row.score);
    member("level", row.level);
    j.endObject();
  }
  j.endArray();
  text("soundMode", p.soundMode() == SoundMode::Foreground ? "foreground" : "background");
  j.key("sounds");
  j.beginArray();
  for (const Tone& tone : p.toneLog()) {
    if (tone.startMicros > now) {
      break;  // still waiting in the queue
    }
    j.beginObject();
    j.key("startMs");
    j.raw(millisText(tone.startMicros));
    member("frequency", tone.frequency);
    j.key("durationMs");
    j.raw(millisText(tone.durationMicros));
    j.endObject();
  }
  j.endArray();
  j.endObject();
  return j.take();
}

}  // namespace vorlix
