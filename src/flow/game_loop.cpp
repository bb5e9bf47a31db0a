#include <cstdlib>
#include <limits>

#include "flow/game.h"

namespace vorlix {

void startUp(Game& g) {
  Platform& p = g.platform;
  p.hideFunctionKeyLine();
  p.clearScreen();
  p.randomize(secondsNow(g));
  loadLevelTable(g);
  loadSpriteImages(g);

  // The "100" of the lit extra point box is the text printed on the fine graphics screen.
  p.setScreenMode(Screen::kFineGraphicsMode);
  p.clearScreen();
  p.locate(1, 1);
  p.printText("100");
  p.getImage(0, 0, 23, 7, g.presentation.bonusPointsImage);

  Constants& c = g.constants;
  c.lineColour = kCyanColour;
  c.paintColour = kRedColour;
  c.fillColour = kWhiteColour;
  c.fieldLeft = 4;
  c.fieldRight = 315;
  c.fieldTop = 10;
  c.fieldBottom = 192;
  c.gapKeySpace = std::string(1, ' ');
  c.gapKeyReturn = std::string(1, '\r');
  c.hiScoreFileName = std::string(kHighScoreFileName);
  c.bonusInterval = 30;

  g.flow.isAtClass = p.readModelByte() == 0xFC ? 1 : 0;
  g.flow.atDelayCount = 2500;
}

namespace {

// The wait for the key that starts play: keys typed ahead are thrown away, and the key that ends
// the wait becomes the first key of play.
void awaitStartKey(Game& g) {
  Platform& p = g.platform;
  discardWaitingKeys(g);
  for (;;) {
    g.flow.typeAheadKey = p.readKeyNoWait();
    if (!g.flow.typeAheadKey.empty()) {
      break;
    }
    p.idle(WaitReason::Key);
  }
}

// A man is lost; true when the game is over.
bool loseMan(Game& g) {
  Platform& p = g.platform;
  g.flow.livesLeft = wrap16(g.flow.livesLeft - 1);
  resetBonusBox(g);
  p.playMusic("MF");
  p.playTone(37, 35);
  g.flow.pauseSeconds = 5;
  pauseFor(g);
  return g.flow.livesLeft < 0;
}

// Plays one game from its first level until the last man is lost.
void playGame(Game& g) {
  for (;;) {  // every level
    setLevelParameters(g);
    for (;;) {  // every screen of the level: the first, and one after each lost man
      setUpScreen(g);
      awaitStartKey(g);
      for (;;) {  // every tick
        if (g.board.boxesLeft <= 0) {
          break;
        }
        if (manCaught(g)) {
          break;
        }
        playTick(g);
      }
      if (g.board.boxesLeft <= 0) {
        // The level count stops at the highest a 16-bit integer holds: that board is played
        // again rather than a negative level, whose boxes would have no width.
        if (g.flow.level < std::numeric_limits<i16>::max()) {
          g.flow.level = wrap16(g.flow.level + 1);
        }
        break;
      }
      if (loseMan(g)) {
        recordGameResult(g);
        return;
      }
    }
  }
}

}  // namespace

void setUpScreen(Game& g) {
  setUpBoard(g);
  showStatusLine(g);
  g.actors.playerDirection = kNoDirection;
  g.actors.lastKey.clear();
  drawMan(g);
  g.actors.seekerDirection = kUp;
  drawSeeker(g);
  g.platform.playMusic("MB");
  g.actors.gapSecondsLeft = 0;
}

bool manCaught(const Game& g) {
  const int dx = std::abs(g.actors.playerX - g.actors.seekerX);
  const int dy = std::abs(g.actors.playerY - g.actors.seekerY);
  return dx <= g.board.playerStep && dy <= g.board.playerStep;
}

void playTick(Game& g) {
  drawMan(g);
  drawSeeker(g);
  movePlayer(g);
  drawMan(g);
  moveSeeker(g);
  drawSeeker(g);
  countDownToBonus(g);
  countDownBonusLit(g);
  if (g.flow.isAtClass == 1) {
    atDelay(g);
  }
  ++g.flow.ticks;
  g.platform.endTick();
}

void runProgram(Game& g) {
  startUp(g);
  for (;;) {
    runMainMenu(g);
    g.flow.score = 0;
    g.flow.lastLifeMark = 0;
    g.flow.livesLeft = 2;
    g.flow.level = g.aids.startLevel;
    animateBanner(g);
    resetBonusBox(g);
    playGame(g);
  }
}

}  // namespace vorlix
