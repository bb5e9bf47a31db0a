#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frontend_fixture.h"

namespace vorlix {
namespace {

using testing::FrontEndTest;

// A table row as the 40-column screen shows it: initials from column 10, the score right-aligned
// in columns 17 to 22, the level in columns 27 and 28.
std::string tableRow(const std::string& initials, int score, int level) {
  char text[64];
  std::snprintf(text, sizeof text, "%9s%-3s    %6d    %2d%12s", "", initials.c_str(), score, level,
                "");
  return text;
}

class HighScoreTableTest : public FrontEndTest {
 protected:
  std::vector<std::string> order() {
    std::vector<std::string> names;
    for (const HighScoreEntry& r : fe().highScores.rows) {
      names.push_back(r.initials);
    }
    return names;
  }
};

TEST_F(HighScoreTableTest, SortOrdersTiesAsTheSelectionSortLeavesThem) {
  struct Case {
    const char* what;
    std::vector<HighScoreEntry> rows;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // The exchange moves the first A below C: equal scores do not keep their order.
      {"ties",
       {{"AAA", 100, 1}, {"BBB", 200, 2}, {"CCC", 100, 3}, {"DDD", 200, 4}},
       {"BBB", "DDD", "CCC", "AAA", "", "", "", "", "", ""}},
      // A used row at -1 ties with the free rows and may stay below one of them.
      {"minus one",
       {{"YYY", 5, 1}, {"", 0, 0}, {"XXX", -1, 2}},
       {"YYY", "", "XXX", "", "", "", "", "", "", ""}},
      // A free row ranks at -1 whatever score it still holds.
      {"stale free row",
       {{"", 500, 7}, {"ABC", 10, 1}, {"NEW", 0, 0}},
       {"ABC", "NEW", "", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    setRows(c.rows);
    sortHighScores(g());
    EXPECT_EQ(order(), c.expected) << c.what;
    for (const HighScoreEntry& r : fe().highScores.rows) {
      if (r.initials.empty()) {
        EXPECT_EQ(r.score, -1) << c.what;
      }
    }
  }
  // Rows travel whole: score, initials and level together.
  setRows({{"LOW", 10, 3}, {"TOP", 90, 8}});
  sortHighScores(g());
  EXPECT_EQ(row(0).initials, "TOP");
  EXPECT_EQ(row(0).score, 90);
  EXPECT_EQ(row(0).level, 8);
  EXPECT_EQ(row(1).level, 3);
}

TEST_F(HighScoreTableTest, ShowsUsedRowsInTheCallersColoursThenGreyWithThePlayerYellow) {
  p().setScreenMode(0);
  p().setWidth(40);
  fe().playerInitials = "ME ";
  setRows({{"ME ", 300, 2}, {"TOP", 900, 12}, {"", 0, 0}, {"NEG", -1, 0}, {"ME ", 5, 1}});
  p().setColour(13, 0);  // as right after a sign-in
  showHighScores(g());

  EXPECT_EQ(textRow(3), std::string("High scores:") + std::string(28, ' '));
  EXPECT_EQ(textRow(5), tableRow("TOP", 900, 12));
  EXPECT_EQ(textRow(6), tableRow("ME ", 300, 2));
  EXPECT_EQ(textRow(7), tableRow("ME ", 5, 1));
  EXPECT_EQ(textRow(8), tableRow("NEG", -1, 0));
  for (int r = 9; r <= 14; ++r) {
    EXPECT_EQ(textRow(r), std::string(40, ' ')) << r;
  }

  expectColours(3, 1, 12, 13, 0);   // heading in the caller's colours
  expectColours(5, 10, 28, 13, 0);  // so is the first used row, not the player's
  expectColours(6, 10, 28, 14, 0);  // both rows with the player's initials in yellow
  expectColours(7, 10, 28, 14, 0);
  expectColours(8, 10, 28, 7, 0);
  // The lower of two rows with the player's initials is the player's.
  EXPECT_EQ(fe().playerSlot, 2);
  EXPECT_EQ(screen().foreground(), 7);
}

TEST_F(HighScoreTableTest, PlayerInTheFirstRowIsYellowEvenAfterASignIn) {
  p().setScreenMode(0);
  p().setWidth(40);
  fe().playerInitials = "ABC";
  setRows({{"XYZ", 300, 2}, {"ABC", 1250, 4}});
  p().setColour(13, 0);
  showHighScores(g());
  expectColours(3, 1, 12, 13, 0);
  expectColours(5, 10, 28, 14, 0);
  expectColours(6, 10, 28, 7, 0);
  EXPECT_EQ(fe().playerSlot, 0);
}

// The end of a game on its graphics screen, the table as the menu showed it before.
class RecordGameResultTest : public FrontEndTest {
 protected:
  void endGame(std::vector<HighScoreEntry> rows, const std::string& player, float score,
               i16 level) {
    setRows(std::move(rows));
    fe().playerInitials = player;
    p().setScreenMode(0);
    p().setWidth(40);
    showHighScores(g());
    p().setScreenMode(1, 1);
    g().flow.score = score;
    g().flow.level = level;
    recordGameResult(g());
  }
  std::string message() { return textRow(25).substr(0, 30); }
  bool fanfarePlayed() {
    const std::vector<Tone>& tones = p().toneLog();
    if (tones.size() != 8) {
      return false;
    }
    for (std::size_t i = 0; i < 8; ++i) {
      if (tones[i].frequency != (i % 2 == 0 ? 150 : 500)) {
        return false;
      }
    }
    return true;
  }
};

TEST_F(RecordGameResultTest, PersonalAndAllTimeHighs) {
  struct Case {
    const char* what;
    float oldBest, topScore, score;
    bool personal, allTime;
  };
  // The player "ME " holds oldBest; "TOP" holds topScore (when it is above the player's).
  const std::vector<Case> cases = {
      {"new player, no points", 0, 500, 0, false, false},
      {"new player, some points", 0, 500, 50, true, false},
      {"equal to own best", 300, 500, 300, false, false},
      {"equal to the top", 300, 500, 500, true, false},
      {"above the top", 300, 500, 550, true, true},
      {"own row on top", 800, 500, 850, true, true},
      {"stored 0 read back as -1", -1, 500, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    std::filesystem::remove(hsPath());

    endGame({{"TOP", c.topScore, 9}, {"ME ", c.oldBest, 1}}, "ME ", c.score, 6);
    const std::string expected = !c.personal ? ""
                                 : c.allTime ? "PERSONAL HIGH!  ALL TIME HIGH!"
                                             : "PERSONAL HIGH!";
    EXPECT_EQ(message(), expected + std::string(30 - expected.size(), ' '));
    EXPECT_EQ(fanfarePlayed(), c.personal);
    EXPECT_EQ(std::filesystem::exists(hsPath()), c.personal);
    const HighScoreEntry& own = row(fe().playerSlot);
    EXPECT_EQ(own.initials, "ME ");
    EXPECT_EQ(own.score, c.personal ? c.score : c.oldBest);
    EXPECT_EQ(own.level, c.personal ? 6 : 1);
  }
}

TEST_F(RecordGameResultTest, FanfareInTheForegroundAfterTheMessages) {
  endGame({{"ME ", 10, 1}}, "ME ", 60, 2);
  const std::vector<Tone>& tones = p().toneLog();
  ASSERT_TRUE(fanfarePlayed());
  EXPECT_EQ(p().soundMode(), SoundMode::Foreground);
  for (std::size_t i = 1; i < tones.size(); ++i) {
    // Each tone starts when the one before has ended; the 500 Hz ones last three times longer.
    EXPECT_EQ(tones[i].startMicros, tones[i - 1].startMicros + tones[i - 1].durationMicros);
  }
  EXPECT_NEAR(static_cast<double>(tones[1].durationMicros) / tones[0].durationMicros, 3.0, 0.01);
  EXPECT_NEAR(tones[0].durationMicros, 1e6 / 18.2, 1000);
}

// The window closed during the fanfare ends the program at its next wait: what was announced is
// in the file by then.
TEST_F(RecordGameResultTest, AProgramEndedDuringTheFanfareHasSavedTheAnnouncedResult) {
  struct ProgramEnded {};
  host.scheduleAction(host.nowMicros() + 1, [] { throw ProgramEnded{}; });
  EXPECT_THROW(endGame({{"ME ", 10, 1}}, "ME ", 60, 2), ProgramEnded);
  EXPECT_EQ(message(), "PERSONAL HIGH!  ALL TIME HIGH!");
  EXPECT_LT(p().toneLog().size(), 8U);
  EXPECT_EQ(readHs().substr(0, 12), "\"ME \",60,2\r\n");
}

TEST_F(RecordGameResultTest, KeysPressedDuringTheGameAreDiscarded) {
  p().keyboard().push(testing::charKey('x'));
  p().keyboard().push(testing::kEnter);
  fe().menuKey = "Q";
  endGame({{"ME ", 10, 1}}, "ME ", 5, 1);
  EXPECT_TRUE(p().keyboard().empty());
  EXPECT_EQ(fe().menuKey, "Q");
}

TEST_F(RecordGameResultTest, ThePersonalHighIsSavedInTheSortedOrder) {
  endGame({{"TOP", 500, 9}, {"ME ", 100, 1}}, "ME ", 800, 7);
  EXPECT_EQ(row(0).initials, "TOP");  // the rows in memory wait for the next showing's sort
  EXPECT_EQ(
      readHs(), "\"ME \",800,7\r\n\"TOP\",500,9\r\n" + [] {
        std::string free;
        for (int i = 0; i < 8; ++i) {
          free += "\"\",-1,0\r\n";
        }
        return free;
      }() + "\x1A");
}

// A new player takes the lowest row; with the file kept sorted, the next new player takes the
// lowest row again, not the first one's.
TEST_F(RecordGameResultTest, TwoNewPlayersInTurnAreBothKept) {
  const std::vector<int> scores = {45, 40, 35, 30, 25, 20, 15, 10, 5, 1};
  std::string file;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    file += "\"R" + std::to_string(i) + "\"," + std::to_string(scores[i]) + ",2\r\n";
  }
  writeHs(file + "\x1A");
  auto play = [&](const std::string& initials, float score) {
    fe().playerInitials = initials;
    loadHighScores(g());
    endGame({fe().highScores.rows.begin(), fe().highScores.rows.end()}, initials, score, 3);
  };
  play("XXX", 50);
  p().setScreenMode(0);
  showHighScores(g());
  EXPECT_EQ(row(0).initials, "XXX");
  play("YYY", 3);
  std::string expected = "\"XXX\",50,3\r\n";
  for (std::size_t i = 0; i < 8; ++i) {
    expected += "\"R" + std::to_string(i) + "\"," + std::to_string(scores[i]) + ",2\r\n";
  }
  EXPECT_EQ(readHs(), expected + "\"YYY\",3,3\r\n\x1A");
}

TEST_F(RecordGameResultTest, APlayerWithoutARowChangesNobodysRow) {
  // The slot still names another player's row after a read that was cut short.
  setRows({{"TOP", 500, 9}, {"OLD", 100, 1}});
  fe().playerInitials = "OLD";
  p().setScreenMode(0);
  showHighScores(g());
  ASSERT_EQ(fe().playerSlot, 1);
  fe().playerInitials = "NEW";
  fe().playerUnplaced = true;
  p().setScreenMode(1, 1);
  g().flow.score = 9000;
  g().flow.level = 9;
  recordGameResult(g());
  EXPECT_EQ(row(1).initials, "OLD");
  EXPECT_EQ(row(1).score, 100);
  EXPECT_EQ(textRow(25), std::string(40, ' '));
  EXPECT_TRUE(p().toneLog().empty());
  EXPECT_FALSE(std::filesystem::exists(hsPath()));
}

TEST_F(RecordGameResultTest, ASignInCutShortByADamagedFileLeavesTheOldPlayersRowAlone) {
  const std::string damaged = "\"TOP\",500,9\r\n\"OLD\",100,1\r\n\"DEF\",";
  writeHs(damaged);
  fe().playerInitials = "OLD";
  loadHighScores(g());
  p().setScreenMode(0);
  showHighScores(g());
  ASSERT_EQ(fe().playerSlot, 1);
  // A new player whose read stops at the same fault gets no row; the slot still names OLD's.
  fe().playerInitials = "NEW";
  loadHighScores(g());
  showHighScores(g());
  p().setScreenMode(1, 1);
  g().flow.score = 9000;
  g().flow.level = 9;
  recordGameResult(g());
  EXPECT_EQ(row(1).initials, "OLD");
  EXPECT_EQ(row(1).score, 100);
  EXPECT_EQ(row(1).level, 1);
  EXPECT_EQ(textRow(25), std::string(40, ' '));
  EXPECT_TRUE(p().toneLog().empty());
  EXPECT_EQ(readHs(), damaged);
}

}  // namespace
}  // namespace vorlix
