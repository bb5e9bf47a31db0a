/*
 * Checks the JSON text made from a game's state: the names and order of its fields, how numbers
 * and odd characters are written, and which sounds are listed. Each test builds a game on the
 * headless host, sets state directly, moves the host's clock and parses the text that comes back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "state/state_json.h"

namespace vorlix {
namespace {

TEST(StateJson, HoldsEveryFieldInItsOrder) {
  HeadlessHost host;
  Platform p(host);
  Game g(p);
  g.board.geometry.boxesAcross = 3;
  g.board.geometry.boxesDown = 2;
  // `at` takes column then row, while the JSON lists rows of columns, so this entry ends the
  // second row.
  g.board.ledger.at(2, 1) = -1;
  g.board.ledger.at(0, 0) = 48;
  g.flow.score = 1250;
  // The explicit length is needed: the leading zero byte would otherwise end the string at once.
  g.actors.lastKey = std::string("\0M", 2);
  g.frontEnd.highScores.rows[0] = {"ABC", 1250, 4};
  p.playMusic("MBC16");
  // 1.5 seconds is well past the note, so the next tone starts at 1500 ms. Its 35 units at 18.2 a
  // second last 1923.077 ms.
  host.advanceTo(1'500'000);
  p.playTone(37, 35);

  // A quote, a backslash, a control character and byte 0xB0, which is the shade character ░ in
  // code page 437.
  g.frontEnd.playerInitials = "\"\\\x01\xB0";
  // Widened to double, this float would print as 0.10000000149011612; the text must keep the short
  // form.
  g.board.pointsPerLife = 0.1F;
  g.flow.lastLifeMark = 3.0e38F;

  const std::string text = stateJson(g);
  // The ordered type keeps the keys as written; the plain one would sort them and hide a wrong
  // order.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  // Laid out as the JSON library itself writes it, numbers and escapes and all.
  EXPECT_EQ(j.dump(2), text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) {
    keys.push_back(key);
  }
  const std::vector<std::string> expected = {
      "timeMs",         "ticks",           "screenMode",      "textColumns",   "textRows",
      "level",          "livesLeft",       "score",           "lastLifeMark",  "boxesLeft",
      "playerX",        "playerY",         "playerDirection", "lastKey",       "seekerX",
      "seekerY",        "seekerDirection", "playerStep",      "seekerStep",    "gapTime",
      "bonusLitTime",   "pointsPerLife",   "boxWidth",        "boxHeight",     "boxesAcross",
      "boxesDown",      "boardLeft",       "boardTop",        "boardRight",    "boardBottom",
      "ledger",         "gapSecondsLeft",  "gapFromX",        "gapFromY",      "gapToX",
      "gapToY",         "bonusRow",        "bonusColumn",     "bonusWaitLeft", "bonusLitLeft",
      "playerInitials", "playerSlot",      "highScores",      "soundMode",     "sounds"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["timeMs"], 1500);
  EXPECT_EQ(j["ledger"].dump(), "[[48,0,0],[0,0,-1]]");
  EXPECT_EQ(j["lastKey"].dump(), "\"\\u0000M\"");
  EXPECT_EQ(j["playerInitials"], "\"\\\x01░");
  EXPECT_EQ(j["pointsPerLife"].dump(), "0.1");
  EXPECT_EQ(j["lastLifeMark"].dump(), "3e+38");
  EXPECT_EQ(j["highScores"][0].dump(), R"({"initials":"ABC","score":1250.0,"level":4})");
  EXPECT_EQ(j["highScores"].size(), 10u);
  EXPECT_EQ(j["soundMode"], "background");
  // The tone of the note and the catch tone queued behind it; only started tones count.
  EXPECT_EQ(j["sounds"].dump(), R"([{"startMs":0.0,"frequency":1047,"durationMs":109.375},)"
                                R"({"startMs":1500.0,"frequency":37,"durationMs":1923.077}])");
}

TEST(StateJson, LeavesOutTonesStillWaitingInTheQueue) {
  HeadlessHost host;
  Platform p(host);
  Game g(p);
  p.playMusic("MB");
  // Fills the queue for exactly 1,000,000 microseconds, so the second tone starts just as the
  // clock gets there.
  p.playTone(500, 18.2);  // one second
  p.playTone(600, 1);
  const auto sounds = [&g] { return nlohmann::json::parse(stateJson(g))["sounds"].size(); };
  EXPECT_EQ(sounds(), 1u);
  host.advanceTo(1'000'000);
  EXPECT_EQ(sounds(), 2u);
}

}  // namespace
}  // namespace vorlix
