#pragma once

// The whole state of one running program, and the routines that make up the game. Every
// subsystem keeps its state in one struct; `Game` owns them all, so any number of fresh games
// can be built side by side (tests do).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_names.h"
#include "platform/platform.h"

namespace vorlix {

// The game's integers are 16 bits wide: a sum or product worked out in full is taken back to
// 16 bits, wrapping round at the ends as the machine's integers do.
using i16 = std::int16_t;
constexpr i16 wrap16(int value) {
  return static_cast<i16>(value);
}

// ---------------------------------------------------------------- directions

// The ways the man and the seeker head. A man who has not moved yet in this life has none.
inline constexpr i16 kNoDirection = 0;
inline constexpr i16 kUp = 1;
inline constexpr i16 kLeft = 2;
inline constexpr i16 kDown = 3;
inline constexpr i16 kRight = 4;

// The keys that steer the man, by the last character of the key: the arrows' scan codes and
// the keypad's digits in pairs, up, up, left, left, down, down, right, right.
inline constexpr std::string_view kDirectionKeys = "H8K4P2M6";

// Up and down, left and right: two directions that differ by exactly 2.
constexpr bool areOpposite(int direction, int other) {
  return direction - other == 2 || other - direction == 2;
}
constexpr int oppositeDirection(int direction) {
  return direction <= kLeft ? direction + 2 : direction - 2;
}

// The pixels of a step of one in a direction, across and down. Whatever is not up, left or down
// steps right, as the figures' moves always have.
constexpr int directionDx(int direction) {
  return direction == kLeft ? -1 : (direction == kUp || direction == kDown ? 0 : 1);
}
constexpr int directionDy(int direction) {
  return direction == kUp ? -1 : (direction == kDown ? 1 : 0);
}

struct Point {
  i16 x;
  i16 y;
};
// Where a step of `length` pixels in a direction from (x, y) ends, in 16-bit sums.
constexpr Point stepFrom(i16 x, i16 y, int direction, int length) {
  return {wrap16(x + directionDx(direction) * length), wrap16(y + directionDy(direction) * length)};
}

// ---------------------------------------------------------------- game flow

struct FlowState {
  i16 level = 0;
  i16 livesLeft = 0;
  float score = 0;
  float lastLifeMark = 0;
  std::string typeAheadKey;
  i16 pauseSeconds = 0;
  i16 isAtClass = 0;
  i16 atDelayCount = 0;
  std::int64_t ticks = 0;  // ticks of play run since the program started
};

// The four colours of the graphics screen. The game draws with the three it keeps in
// `Constants` (set from these at start-up); the background stands for nothing drawn, a blocked
// box's sides and an open gap.
inline constexpr i16 kBackgroundColour = 0;
inline constexpr i16 kCyanColour = 1;
inline constexpr i16 kRedColour = 2;
inline constexpr i16 kWhiteColour = 3;

// Fixed values set once at start-up.
struct Constants {
  i16 lineColour = 0;   // an unpainted line
  i16 paintColour = 0;  // a painted line
  i16 fillColour = 0;   // a completed box
  i16 fieldLeft = 0;
  i16 fieldRight = 0;
  i16 fieldTop = 0;
  i16 fieldBottom = 0;
  std::string gapKeySpace;
  std::string gapKeyReturn;
  std::string hiScoreFileName;
  i16 bonusInterval = 0;
};

// ---------------------------------------------------------------- playfield

struct LevelBand {
  i16 playerStep = 0;
  i16 seekerStep = 0;
  i16 granularity = 0;
};
struct LevelTable {
  std::array<LevelBand, 6> bands{};  // band 1 first
};

struct BoardGeometry {
  i16 boxWidth = 0;
  i16 boxHeight = 0;
  i16 boxesAcross = 0;
  i16 boxesDown = 0;
  i16 boardLeft = 0;
  i16 boardTop = 0;
  i16 boardRight = 0;
  i16 boardBottom = 0;
};

// Pixels of each box's sides still to be booked, by column and row; 0 or less: complete or
// blocked (-1). Never cleared between boards: only the current board's entries are read.
struct BoxLedger {
  static constexpr int kSize = 21;
  std::array<i16, std::size_t{kSize} * kSize> entries{};
  static std::size_t index(int column, int row) {
    return static_cast<std::size_t>(row) * kSize + static_cast<std::size_t>(column);
  }
  i16& at(int column, int row) { return entries[index(column, row)]; }
  i16 at(int column, int row) const { return entries[index(column, row)]; }
};

// Where a pixel lies on the grid (positionClass): inside a box, on a vertical or a horizontal
// line between crossings, or at a crossing, which is on both.
inline constexpr i16 kInsideBox = 0;
inline constexpr i16 kOnVerticalLine = 1;
inline constexpr i16 kOnHorizontalLine = 2;
inline constexpr i16 kAtCrossing = kOnVerticalLine + kOnHorizontalLine;

struct PlayfieldState {
  LevelTable levelTable;
  i16 levelBand = 0;
  i16 playerStep = 0;
  i16 seekerStep = 0;
  i16 gapTime = 0;
  i16 bonusLitTime = 0;
  float pointsPerLife = 0;
  BoardGeometry geometry;
  BoxLedger ledger;
  i16 boxesLeft = 0;
};

// ---------------------------------------------------------------- actors

struct ActorState {
  // the man
  i16 playerX = 0;
  i16 playerY = 0;
  i16 playerDirection = kNoDirection;
  std::string lastKey;
  i16 gapRequested = 0;
  i16 lastStepFromX = 0;
  i16 lastStepFromY = 0;
  // the gap
  i16 gapSecondsLeft = 0;
  i16 gapClockMark = 0;
  i16 gapFromX = 0;
  i16 gapFromY = 0;
  i16 gapToX = 0;
  i16 gapToY = 0;
  // the seeker
  i16 seekerX = 0;
  i16 seekerY = 0;
  i16 seekerDirection = 0;
  // the extra point box
  i16 bonusRow = 0;
  i16 bonusColumn = 0;
  i16 bonusWaitLeft = 0;
  i16 bonusWaitMark = 0;
  i16 bonusLitLeft = 0;
  i16 bonusLitMark = 0;
};

// ---------------------------------------------------------------- presentation

struct PresentationState {
  SpriteImage manImage;
  SpriteImage seekerImage;
  SpriteImage boxPointsImage;
  SpriteImage gapSignImage;
  SpriteImage bannerImage;
  SpriteImage bonusPointsImage;
};

// ---------------------------------------------------------------- front end

struct HighScoreEntry {
  std::string initials;
  float score = 0;
  i16 level = 0;
  bool operator==(const HighScoreEntry&) const = default;
};
// The ten best results.
struct HighScoreTable {
  static constexpr int kRows = 10;
  std::array<HighScoreEntry, kRows> rows{};
};

// The records of the high-score file as read: a stored score of 0 reads as -1.
struct HighScoreRecords {
  std::vector<HighScoreEntry> rows;
  bool whole = true;  // the read reached the end of the file, or the tenth record
  bool operator==(const HighScoreRecords&) const = default;
};

struct FrontEndState {
  std::string playerInitials;
  std::string menuKey;
  i16 playerSlot = 0;
  HighScoreTable highScores;
  // Set when the last read of the high-score file stopped at a fault and the player has no
  // row of their own: the end-of-game records then touch nobody's row.
  bool playerUnplaced = false;
  // The file as this game last read or wrote it. A save that finds it so knows that no other
  // game has written a result in the meantime.
  HighScoreRecords fileAsKnown;
};

// ---------------------------------------------------------------- the game

// What the tools that drive the game set for a run, beside the rules of the game itself: no state
// of the game, and never changed by it. The game loop reads it where a game starts, the one
// place a level is chosen; every real host leaves it as it is.
struct RunAids {
  // A testing aid of the scripted runner and the automatic player: every game starts at this
  // level.
  i16 startLevel = 1;
};

struct Game {
  explicit Game(Platform& platform, RunAids aids = {}) : platform(platform), aids(aids) {}
  Platform& platform;
  RunAids aids;
  FlowState flow;
  Constants constants;
  PlayfieldState board;
  ActorState actors;
  PresentationState presentation;
  FrontEndState frontEnd;
};

// ---- game flow (src/flow)
void runProgram(Game& g);  // start-up, then the loop for ever; leaves only by ProgramEnd
void startUp(Game& g);
i16 secondsNow(Game& g);
i16 elapsedSeconds(i16 now, i16 mark);
// One reading of a countdown in whole seconds: the seconds since `mark` come off `left`, and
// the reading becomes the new mark.
void countDownSeconds(Game& g, i16& left, i16& mark);
void pauseFor(Game& g);
void atDelay(Game& g);
// An empty counting loop from 0 to `last` (the game's busy waits; they take no virtual time).
void emptyCount(int last);
// The numbers of a table the program carries, written as decimal numbers between commas, each
// taken to the nearest 16-bit integer; the list ends with the text or at an item "ZZZ".
std::vector<i16> readNumberList(std::string_view text);
// Screen set-up: a fresh board, the status line, both figures drawn, sound in the background,
// no gap open (everything before the wait for the start key).
void setUpScreen(Game& g);
// The catch test: the seeker within one of the man's steps on both axes.
bool manCaught(const Game& g);
// One tick of play: erase both figures, move the man, draw him, move the seeker, draw it, run
// the extra point box's countdowns and, on AT-class machines, the delay.
void playTick(Game& g);

// ---- playfield (src/board)
void loadLevelTable(Game& g);
void setLevelParameters(Game& g);
void computeBoardGeometry(Game& g);
void setUpBoard(Game& g);
void placeAtCorners(Game& g);
void fillBoxLedger(Game& g);
void drawGrid(Game& g);
i16 positionClass(const BoardGeometry& b, i16 x, i16 y);
i16 boxColumnOf(const BoardGeometry& b, i16 x);
i16 boxRowOf(const BoardGeometry& b, i16 y);
i16 boxColumnRightOf(const BoardGeometry& b, i16 x, i16 y);
i16 boxRowBelowOf(const BoardGeometry& b, i16 x, i16 y);
// Where vertical line `column` runs across and horizontal line `row` runs down: box (c, r) lies
// between the lines c and c + 1 and the lines r and r + 1.
int verticalLineX(const BoardGeometry& b, int column);
int horizontalLineY(const BoardGeometry& b, int row);
// True for a point on the board, its outer lines included.
bool onBoard(const BoardGeometry& b, int x, int y);
void bookEdge(Game& g, i16 column, i16 row);
// The inside of a box, clear of its lines by 3 pixels, filled in one colour.
void fillBoxInside(Game& g, i16 column, i16 row, int colour);
// A box's figure (the 50 of a completed box, the 100 of the lit one) drawn on the middle of the
// box as an image of 16 x 8 pixels; a half pixel goes right and down.
void putImageOnBox(Game& g, i16 column, i16 row, const SpriteImage& image);

// ---- actors (src/actors)
void movePlayer(Game& g);
void updateGap(Game& g);
void toggleGapSign(Game& g);
void moveSeeker(Game& g);
void resetBonusBox(Game& g);
void countDownToBonus(Game& g);
void countDownBonusLit(Game& g);
void drawBonusBox(Game& g);

// ---- presentation (src/presentation)
void loadSpriteImages(Game& g);
void drawMan(Game& g);
void drawSeeker(Game& g);
void showStatusLine(Game& g);
void animateBanner(Game& g);

// ---- front end (src/frontend)
void runMainMenu(Game& g);
void showTitleHeader(Game& g);
void clearMessageRow(Game& g);
// Prints `count` blanks from (row, column) on in the colours last set, and puts the cursor back
// at (row, column).
void printBlanks(Game& g, int row, int column, int count);
// Reads keys without waiting until none is left, and throws them away.
void discardWaitingKeys(Game& g);
// The same for the menu's prompts, which keep the last key read in `menuKey`: none.
void flushKeyboard(Game& g);
std::string upperCaseLetter(const std::string& letter);
void loadHighScores(Game& g);
void saveHighScores(Game& g);
void sortHighScores(Game& g);
// True when `playerSlot` names a row that holds the signed-in player's initials.
bool playerOwnsSlot(Game& g);
// The sort of the table's showing, on any table: the order the file is written in.
void sortHighScoreRows(HighScoreTable& table);
void showHighScores(Game& g);
void recordGameResult(Game& g);
void showInstructions(Game& g);

}  // namespace vorlix
