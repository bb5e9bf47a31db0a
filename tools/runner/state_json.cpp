/*
 * Gathers a running game into one JSON object: the clock, the screen's text, the board, the
 * actors, the high scores and the sounds begun so far. stateJson reads the parts in turn and adds
 * each field to an ordered object. Small stateless helpers first put values into a form JSON can
 * carry: screen bytes become UTF-8, floats become short decimals and microseconds become
 * milliseconds.
 */
#include "runner/state_json.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace vorlix {

namespace {

// The screen's characters are those of the PC's character set; in JSON they are Unicode.
std::string unicodeText(std::string_view bytes) {
  // Indexed by the byte less 128, so the order of entries matters: byte 130 takes entry 2, "é".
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
    // Where plain char is signed, bytes from 128 up are negative and would pass the test below as
    // ASCII, leaving invalid UTF-8 that the JSON library refuses to write out.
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
  // Widening directly would show the float's rounding error: 0.1f would print as
  // 0.10000000149011612. Going through the text "0.1" gives the double that prints as 0.1. The
  // text has no terminating null, so written.ptr marks where the parse ends.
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
  // Read once, so that the time reported and the cut-off for the sounds below are the same
  // instant.
  const std::int64_t now = p.host().nowMicros();
  const BoardGeometry& b = g.board.geometry;
  const ActorState& a = g.actors;

  // An ordered_json keeps members in the order they are first assigned, so moving an assignment
  // below changes the output.
  json j;
  j["timeMs"] = now / 1000;
  j["ticks"] = g.flow.ticks;
  j["screenMode"] = screen.mode();
  j["textColumns"] = screen.textColumns();
  // Made an array at the start, so that no rows gives [] and not null.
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
  // Bounds the loops to the ledger's own size whatever the geometry holds; a negative count gives
  // an empty array. The boxesDown and boxesAcross fields above still show the unclamped values.
  const int down = std::clamp<int>(b.boxesDown, 0, BoxLedger::kSize);
  const int across = std::clamp<int>(b.boxesAcross, 0, BoxLedger::kSize);
  for (int row = 0; row < down; ++row) {
    json entries = json::array();
    for (int column = 0; column < across; ++column) {
      // The ledger takes the column first, while the JSON nests columns inside rows.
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
    // Stopping here relies on the log being in order of start time. A tone that starts exactly now
    // is included.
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

}  // namespace vorlix
