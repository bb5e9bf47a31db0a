/*
 * Plays the game without a person and checks it as it goes. The player reads the board's lines
 * from the screen's pixels, works out distances for the man and the seeker, and turns them into at
 * most one key per decision. A headless host feeds those keys to the game, answers its prompts
 * and, after each tick, compares the state with its own counts and the last snapshot. The soak run
 * builds host, platform and game in that order, hands the game to the host before starting, and is
 * left by an exception; the report carries the outcome out.
 */
#include "autoplay/autoplay.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>

#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace vorlix {

namespace {

// Stands for "cannot be reached". A quarter of the largest int leaves room to add stretch lengths
// without overflow.
constexpr int kFar = std::numeric_limits<int>::max() / 4;

// The figures' images reach 4 pixels left and up and 3 right and down of their places; the
// screen under them shows mixed colours.
bool underFigure(int x, int y, int fx, int fy) {
  // Both ends are included, which makes an 8 by 8 block: for `fx` 100, x from 96 to 103.
  return x >= fx - 4 && x <= fx + 3 && y >= fy - 4 && y <= fy + 3;
}

// `direction` indexes the tables and must be 1 to 4 in the order up, left, down, right; entry 0
// only fills the place of "no direction". Of eight values of `style % 8`, one gives a digit, one a
// letter and six the arrow key.
Key directionKey(int direction, std::uint32_t style) {
  static constexpr std::array<std::uint8_t, 5> kScans = {0, scan::kUp, scan::kLeft, scan::kDown,
                                                         scan::kRight};
  static constexpr std::array<char, 5> kDigits = {0, '8', '4', '2', '6'};
  static constexpr std::array<char, 5> kLetters = {0, 'H', 'K', 'P', 'M'};
  const auto d = static_cast<std::size_t>(direction);
  if (style % 8 == 0) {
    return Key{kDigits[d], 0};  // keypad or digit row
  }
  if (style % 8 == 1) {
    return Key{kLetters[d], 0};  // the capitals steer as well
  }
  return Key{0, kScans[d]};
}

}  // namespace

// What the player works out from the screen before a decision: the crossings of the board,
// which stretches between them can be travelled, how much of each is still unpainted, and how
// far the seeker is from every crossing.
struct AutoPlayer::Plan {
  // A reference into the game, so a plan must not outlive it.
  const BoardGeometry& b;
  int across;  // crossings per horizontal line
  int nodes;
  // Kept from both ends: if the right neighbour of 7 is 8, the left neighbour of 8 is 7.
  std::vector<std::array<int, 5>> neighbour;  // by direction; -1: none or not passable
  std::vector<std::array<int, 5>> unpainted;  // lattice points of that stretch still cyan
  std::vector<int> seekerDistance;            // pixels
  // Stays -1 while the man is between crossings; set by `nextKey`, not by the constructor.
  int manNode = -1;

  // `across` and `nodes` must be set before the scan, which sizes and indexes everything by them:
  // 3 by 2 boxes give 4 crossings per line and 12 in all.
  explicit Plan(const Game& g) : b(g.board.geometry) {
    across = b.boxesAcross + 1;
    nodes = across * (b.boxesDown + 1);
    neighbour.assign(static_cast<std::size_t>(nodes), {-1, -1, -1, -1, -1});
    unpainted.assign(static_cast<std::size_t>(nodes), {0, 0, 0, 0, 0});
    scanStretches(g);
  }

  // Crossings are numbered row by row: with `across` 6, number 8 is column 2 of row 1.
  int x(int node) const { return verticalLineX(b, node % across); }
  int y(int node) const { return horizontalLineY(b, node / across); }
  int length(int direction) const { return directionDx(direction) != 0 ? b.boxWidth : b.boxHeight; }
  // Gives -1 for a point that is on no crossing. The divisions need box sizes above zero, which
  // `nextKey` checks before it makes a plan.
  int nodeAt(int px, int py) const {
    const int dx = px - b.boardLeft;
    const int dy = py - b.boardTop;
    if (dx < 0 || dy < 0 || dx % b.boxWidth != 0 || dy % b.boxHeight != 0) {
      return -1;
    }
    return (dy / b.boxHeight) * across + dx / b.boxWidth;
  }
  // The crossings at both ends of the stretch through (px, py), the one in `direction` first;
  // false when the point is not between two crossings of a line along that direction.
  bool ends(int px, int py, int direction, int& ahead, int& behind) const {
    // The two outputs count only when the result is true. With boxes 40 by 30 and `across` 6, a
    // point at dx 50, dy 30 heading right lies between 7 (behind) and 8 (ahead); heading left
    // swaps them. A point right on a crossing gives false in every direction.
    const int dx = px - b.boardLeft;
    const int dy = py - b.boardTop;
    if (directionDx(direction) != 0) {
      if (dy % b.boxHeight != 0 || dx % b.boxWidth == 0) {
        return false;
      }
      const int row = dy / b.boxHeight;
      const int left = row * across + dx / b.boxWidth;
      ahead = directionDx(direction) > 0 ? left + 1 : left;
      behind = directionDx(direction) > 0 ? left : left + 1;
    } else {
      if (dx % b.boxWidth != 0 || dy % b.boxHeight == 0) {
        return false;
      }
      const int top = (dy / b.boxHeight) * across + dx / b.boxWidth;
      ahead = directionDy(direction) > 0 ? top + across : top;
      behind = directionDy(direction) > 0 ? top : top + across;
    }
    return ahead >= 0 && ahead < nodes && behind >= 0 && behind < nodes;
  }

  void scanStretches(const Game& g) {
    const Platform& p = g.platform;
    const ActorState& a = g.actors;
    const int step = g.board.playerStep;
    const bool gapOpen = a.gapSecondsLeft != 0;
    // A stretch is straight, so the box spanned by its two ends is the stretch itself, ends
    // included.
    auto onStretch = [](int px, int py, int x1, int y1, int x2, int y2) {
      return px >= std::min(x1, x2) && px <= std::max(x1, x2) && py >= std::min(y1, y2) &&
             py <= std::max(y1, y2);
    };
    for (int node = 0; node < nodes; ++node) {
      const int column = node % across;
      const int row = node / across;
      for (int direction : {kDown, kRight}) {  // each stretch once, from its upper or left end
        if ((direction == kRight && column == b.boxesAcross) ||
            (direction == kDown && row == b.boxesDown)) {
          continue;
        }
        const int other = direction == kRight ? node + 1 : node + across;
        const int x1 = x(node), y1 = y(node), x2 = x(other), y2 = y(other);
        bool open = true;
        int cyan = 0;
        // With a box 40 wide and a step of 4 this is 10: the loop looks at 11 points, and the 9
        // between the crossings can count as unpainted.
        const int points = length(direction) / step;
        for (int k = 0; k <= points && open; ++k) {
          const int px = x1 + directionDx(direction) * k * step;
          const int py = y1 + directionDy(direction) * k * step;
          // The figure hides the line here, so the point neither closes the stretch nor counts as
          // paint to do.
          if (underFigure(px, py, a.playerX, a.playerY) ||
              underFigure(px, py, a.seekerX, a.seekerY)) {
            continue;
          }
          const int colour = p.readPixel(px, py);
          if (colour == kBackgroundColour) {
            open = false;  // not drawn, or cut by a gap
          }
          // The end points are shared with the other stretches that meet there, so they are left
          // out of the count.
          if (colour == g.constants.lineColour && k > 0 && k < points) {
            ++cyan;
          }
        }
        // Tested by position as well as by colour, because a figure standing over the gap would
        // hide its pixels from the loop above. A gap end on a crossing closes every stretch that
        // meets there.
        if (gapOpen && (onStretch(a.gapFromX, a.gapFromY, x1, y1, x2, y2) ||
                        onStretch(a.gapToX, a.gapToY, x1, y1, x2, y2))) {
          open = false;
        }
        if (!open) {
          continue;
        }
        neighbour[static_cast<std::size_t>(node)][static_cast<std::size_t>(direction)] = other;
        neighbour[static_cast<std::size_t>(other)]
                 [static_cast<std::size_t>(oppositeDirection(direction))] = node;
        unpainted[static_cast<std::size_t>(node)][static_cast<std::size_t>(direction)] = cyan;
        unpainted[static_cast<std::size_t>(other)]
                 [static_cast<std::size_t>(oppositeDirection(direction))] = cyan;
      }
    }
  }

  // Shortest ways along passable stretches from the given starts; `allowed` limits the
  // crossings that may be passed through.
  void shortest(std::vector<int>& distance, std::vector<int>* first,
                const std::vector<std::pair<int, int>>& starts,
                const std::function<bool(int, int)>& allowed) const {
    // What no start can reach keeps `kFar`; with no valid start that is every crossing.
    distance.assign(static_cast<std::size_t>(nodes), kFar);
    if (first != nullptr) {
      first->assign(static_cast<std::size_t>(nodes), kNoDirection);
    }
    std::vector<bool> done(static_cast<std::size_t>(nodes), false);
    for (const auto& [node, d] : starts) {
      if (node >= 0 && node < nodes) {
        distance[static_cast<std::size_t>(node)] = d;
      }
    }
    // Dijkstra's method with a plain search for the nearest open crossing, which costs the square
    // of the number of crossings. Ties go to the lower number, so the result does not vary between
    // runs.
    for (;;) {
      int u = -1;
      for (int n = 0; n < nodes; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (!done[i] && distance[i] < kFar &&
            (u < 0 || distance[i] < distance[static_cast<std::size_t>(u)])) {
          u = n;
        }
      }
      if (u < 0) {
        return;
      }
      const auto ui = static_cast<std::size_t>(u);
      done[ui] = true;
      // A refused crossing keeps its distance but leads nowhere further. Callers that pass a limit
      // must therefore test a crossing again before they use it.
      if (!allowed(u, distance[ui])) {
        continue;
      }
      for (int direction = kUp; direction <= kRight; ++direction) {
        const int v = neighbour[ui][static_cast<std::size_t>(direction)];
        if (v < 0) {
          continue;
        }
        const auto vi = static_cast<std::size_t>(v);
        const int d = distance[ui] + length(direction);
        if (d < distance[vi]) {
          distance[vi] = d;
          // The first turn is handed down along the way. Only a start has none, so its neighbours
          // take the direction just tried.
          if (first != nullptr) {
            (*first)[vi] = (*first)[ui] != kNoDirection ? (*first)[ui] : direction;
          }
        }
      }
    }
  }
};

AutoPlayer::AutoPlayer(std::uint32_t seed) : state_(seed * 2654435761U + 0x9E3779B9U) {
  // Zero would stay zero through all the shifts and give the same number forever.
  if (state_ == 0) {
    state_ = 1;
  }
}

// Each call moves the state on, so adding or removing a call, or changing the order of calls,
// changes all later play for a given seed.
std::uint32_t AutoPlayer::random() {
  // xorshift32: the same keys on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

namespace {

// Ticks until the man or the seeker reaches a crossing, in whole steps.
double ticksFor(int pixels, int step) {
  // An unreachable crossing counts as 1e9 ticks away, so a seeker that cannot get there is no
  // threat. 40 pixels at step 4 are 10 ticks.
  return pixels >= kFar ? 1e9 : static_cast<double>(pixels) / step;
}

constexpr double kMargin = 4.0;  // ticks the man wants to be ahead of the seeker

}  // namespace

// Needs `manNode` on a crossing and `seekerDistance` filled. Looks for paint within reach first
// and for a way out second, and gives a direction from 1 to 4 in either case.
int AutoPlayer::chooseAtCrossing(const Game& g, const Plan& plan) {
  const int start = plan.manNode;
  const int manStep = g.board.playerStep;
  const int seekerStep = g.board.seekerStep;
  // With both steps 4 and the seeker 80 pixels off (20 ticks), 60 pixels for the man pass (15 + 4
  // is below 20) but 64 do not (16 + 4 only equals it).
  const auto safe = [&](int node, int manPixels) {
    return ticksFor(plan.seekerDistance[static_cast<std::size_t>(node)], seekerStep) >
           ticksFor(manPixels, manStep) + kMargin;
  };
  std::vector<int> distance;
  std::vector<int> first;
  // The start is let through without the test, since the man already stands there and would
  // otherwise have no way to look at.
  plan.shortest(distance, &first, {{start, 0}},
                [&](int node, int d) { return node == start || safe(node, d); });

  // The nearest stretch with paint still to do that can be reached ahead of the seeker.
  int bestDirection = kNoDirection;
  int bestDistance = kFar;
  int bestCyan = 0;
  for (int u = 0; u < plan.nodes; ++u) {
    const auto ui = static_cast<std::size_t>(u);
    // The search gives a distance even to crossings that failed the test, so they are sorted out
    // here.
    if (distance[ui] >= kFar || (u != start && !safe(u, distance[ui]))) {
      continue;
    }
    for (int direction = kUp; direction <= kRight; ++direction) {
      const auto di = static_cast<std::size_t>(direction);
      const int cyan = plan.unpainted[ui][di];
      const int v = plan.neighbour[ui][di];
      // The far end must pass too, or the man would paint his way towards a crossing the seeker
      // holds.
      if (cyan == 0 || v < 0 || !safe(v, distance[ui] + plan.length(direction))) {
        continue;
      }
      // Nearest first, then the one with more to paint, then a coin toss, so that equal choices do
      // not repeat the same route.
      const bool better =
          distance[ui] < bestDistance ||
          (distance[ui] == bestDistance && (cyan > bestCyan || (cyan == bestCyan && chance(2))));
      if (better) {
        bestDistance = distance[ui];
        bestCyan = cyan;
        // From the man's own crossing the stretch itself is the way; for one farther off it is the
        // first turn towards it.
        bestDirection = u == start ? direction : first[ui];
      }
    }
  }
  if (bestDirection != kNoDirection) {
    return bestDirection;
  }

  // Nothing to paint in safety: run to the neighbour the seeker is farthest from.
  double bestLead = -1e18;
  const auto si = static_cast<std::size_t>(start);
  for (int direction = kUp; direction <= kRight; ++direction) {
    const int v = plan.neighbour[si][static_cast<std::size_t>(direction)];
    if (v < 0) {
      continue;
    }
    // May be negative: a seeker 5 ticks from the neighbour and a man 10 ticks from it give -5,
    // which still beats -8.
    const double lead = ticksFor(plan.seekerDistance[static_cast<std::size_t>(v)], seekerStep) -
                        ticksFor(plan.length(direction), manStep);
    if (lead > bestLead || (lead == bestLead && chance(2))) {
      bestLead = lead;
      bestDirection = direction;
    }
  }
  // With every way closed he keeps his direction. The lower bound turns "no direction" into up,
  // since `directionKey` needs a real one.
  return bestDirection != kNoDirection ? bestDirection
                                       : std::max<int>(kUp, g.actors.playerDirection);
}

// The result is a code for `nextKey`: a direction to turn to, -1 to ask for a gap, 0 to press
// nothing.
int AutoPlayer::reactBetweenCrossings(const Game& g, const Plan& plan) {
  const ActorState& a = g.actors;
  const int direction = a.playerDirection;
  if (direction == kNoDirection) {
    return 0;
  }
  int ahead = -1;
  int behind = -1;
  if (!plan.ends(a.playerX, a.playerY, direction, ahead, behind)) {
    return 0;
  }
  const int manStep = g.board.playerStep;
  const int seekerStep = g.board.seekerStep;

  // The seeker on the same stretch.
  const bool sameLine =
      directionDx(direction) != 0 ? a.seekerY == a.playerY : a.seekerX == a.playerX;
  // Distance to the seeker measured along the man's heading, positive when it is in front: man at
  // x 100 going left, seeker at 88, gives 12.
  const int along = directionDx(direction) != 0 ? (a.seekerX - a.playerX) * directionDx(direction)
                                                : (a.seekerY - a.playerY) * directionDy(direction);
  // The man shares a line with the crossing, so one of the two terms is 0 and the sum is the plain
  // distance.
  const int toAhead = std::abs(plan.x(ahead) - a.playerX) + std::abs(plan.y(ahead) - a.playerY);
  const int toBehind = plan.length(direction) - toAhead;
  if (sameLine && along > 0 && along <= toAhead) {
    return oppositeDirection(direction);
  }
  const bool canCut = a.gapSecondsLeft == 0 && g.board.gapTime != 0;
  // The seeker follows close behind on this stretch: with both steps 4 that is up to 28 pixels. A
  // gap is asked for only while none is open and the level gives gaps any time.
  if (sameLine && along < 0 && -along <= toBehind && a.seekerDirection == direction &&
      -along <= 6 * manStep + seekerStep && canCut) {
    return -1;
  }

  // Danger at the crossing ahead: turn back when the one behind is the safer.
  const auto lead = [&](int node, int pixels) {
    return ticksFor(plan.seekerDistance[static_cast<std::size_t>(node)], seekerStep) -
           ticksFor(pixels, manStep);
  };
  // The way back must be better by more than one tick; with equal leads the man holds his course
  // and does not turn to and fro.
  if (lead(ahead, toAhead) <= kMargin && lead(behind, toBehind) > lead(ahead, toAhead) + 1.0) {
    return oppositeDirection(direction);
  }
  return 0;
}

// The game is waiting for a key here, so unlike `nextKey` this has to return one; the right arrow
// stands in when the plan has no wish.
Key AutoPlayer::startKey(const Game& g) {
  if (chance(8)) {
    return Key{' ', 0};  // SPACE starts the screen and asks for a gap at once
  }
  if (chance(16)) {
    return Key{'x', 0};  // a key that gives no direction: the man stands
  }
  auto key = nextKey(g);
  return key ? *key : Key{0, scan::kRight};
}

std::optional<Key> AutoPlayer::nextKey(const Game& g) {
  const ActorState& a = g.actors;
  const BoardGeometry& b = g.board.geometry;
  // Before a board is laid out these can be zero, and the plan divides by all three.
  if (b.boxWidth <= 0 || b.boxHeight <= 0 || g.board.playerStep <= 0) {
    return std::nullopt;
  }

  // Now and then a key of no use, a random turn or a gap for nothing, so that play takes
  // paths the plan never would.
  const std::uint32_t style = random();
  // A player who has given up skips the stray keys and heads straight for the seeker.
  if (!givenUp_) {
    if (chance(500)) {
      return Key{'a', 0};
    }
    if (chance(300)) {
      return directionKey(kUp + static_cast<int>(random() % 4), style);
    }
    if (a.gapSecondsLeft == 0 && chance(400)) {
      return Key{chance(2) ? ' ' : '\r', 0};
    }
  }

  // The steps below build on each other: scan the board, place the man, measure the seeker's
  // distances, then close the seeker's own stretch.
  Plan plan(g);
  plan.manNode = plan.nodeAt(a.playerX, a.playerY);
  // How far the seeker is from every crossing: it keeps its direction up to the next one.
  std::vector<std::pair<int, int>> seekerStarts;
  const int seekerNode = plan.nodeAt(a.seekerX, a.seekerY);
  if (seekerNode >= 0) {
    seekerStarts.emplace_back(seekerNode, 0);
  } else {
    int ahead = -1;
    int behind = -1;
    // Between crossings only the one ahead is a start. With 10 pixels left of a 40 pixel stretch,
    // the crossing behind counts as 50 away by way of the one ahead, unless a shorter loop leads
    // there.
    if (a.seekerDirection >= kUp && a.seekerDirection <= kRight &&
        plan.ends(a.seekerX, a.seekerY, a.seekerDirection, ahead, behind)) {
      seekerStarts.emplace_back(
          ahead, std::abs(plan.x(ahead) - a.seekerX) + std::abs(plan.y(ahead) - a.seekerY));
    }
  }
  // Must come before the seeker's stretch is closed below, as the seeker itself may still turn
  // round and use it.
  plan.shortest(plan.seekerDistance, nullptr, seekerStarts, [](int, int) { return true; });
  // The stretch the seeker is on is no way for the man.
  if (seekerNode < 0) {
    // `ends` accepts just the two directions along the seeker's line; both clear the same pair of
    // entries, one at each end.
    for (int direction = kUp; direction <= kRight; ++direction) {
      int ahead = -1;
      int behind = -1;
      if (!plan.ends(a.seekerX, a.seekerY, direction, ahead, behind)) {
        continue;
      }
      plan.neighbour[static_cast<std::size_t>(ahead)]
                    [static_cast<std::size_t>(oppositeDirection(direction))] = -1;
      plan.neighbour[static_cast<std::size_t>(behind)][static_cast<std::size_t>(direction)] = -1;
    }
  }

  if (givenUp_) {  // towards the seeker, by the shortest way
    // Between crossings he presses nothing and lets the man run on to the next one.
    if (plan.manNode < 0) {
      return std::nullopt;
    }
    int best = kNoDirection;
    int bestDistance = kFar;
    for (int direction = kUp; direction <= kRight; ++direction) {
      const int v = plan.neighbour[static_cast<std::size_t>(plan.manNode)]
                                  [static_cast<std::size_t>(direction)];
      // Crossings the seeker cannot reach hold `kFar` and fail this comparison, so they are not
      // chosen.
      if (v >= 0 && plan.seekerDistance[static_cast<std::size_t>(v)] < bestDistance) {
        bestDistance = plan.seekerDistance[static_cast<std::size_t>(v)];
        best = direction;
      }
    }
    return best != kNoDirection ? std::optional<Key>(directionKey(best, style)) : std::nullopt;
  }
  if (plan.manNode >= 0) {
    const int direction = chooseAtCrossing(g, plan);
    return directionKey(direction, style);
  }
  const int reaction = reactBetweenCrossings(g, plan);
  // SPACE asks the game for a gap.
  if (reaction < 0) {
    return Key{' ', 0};
  }
  if (reaction > 0) {
    return directionKey(reaction, style);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the soak

namespace {

// Thrown to leave the game's loop from inside a host call, both when the ticks are used up and
// when a check fails; the report is filled in before the throw.
struct SoakStop {};

// The headless backend with the player at the keyboard: it answers every wait for a key the
// way a player would (initials at the sign-in, P at the menu, a key to start each screen) and
// checks the game after every tick.
class SoakHost final : public HeadlessHost {
 public:
  // Options and report are held by reference and must outlive the host. `hostOptions` is static
  // because it runs before any member exists.
  SoakHost(const SoakOptions& options, SoakReport& report)
      : HeadlessHost(hostOptions(options)),
        options_(options),
        report_(report),
        player_(options.seed) {}

  // The game is built on a platform that is built on this host, so it can only be handed over
  // afterwards. Must be called before the program runs, as the callbacks use the pointer
  // unchecked.
  void setGame(Game& game) { game_ = &game; }

  void waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) override {
    if (why != WaitReason::Key) {
      HeadlessHost::waitUntil(why, untilMicros, keyboard);
      return;
    }
    // Keys pushed earlier, such as the rest of the initials, are used up before the player is
    // asked again.
    if (!keyboard.empty()) {
      return;
    }
    advanceTo(nowMicros() + 250000);  // the player takes a quarter of a second
    // `endTick` sets this back to 0, so only a game that asks 51 times without playing a tick is
    // stopped; otherwise the soak would run forever.
    if (++waitsWithoutTick_ > 50) {
      fail("the game keeps waiting for keys: " + row25());
    }
    const Screen& screen = game_->platform.screen();
    if (screen.mode() == Screen::kGraphicsMode) {
      // Comes before the key is chosen, because it may tell the player to give up on this screen.
      onScreenStart();
      keyboard.push(player_.startKey(*game_));
      return;
    }
    const std::string prompt = row25();
    if (prompt.rfind("Enter your initials", 0) == 0) {
      for (char ch : std::string("SOK\r")) {
        keyboard.push(Key{ch, 0});
      }
    } else if (prompt.rfind("Please enter selection", 0) == 0) {
      // Sets the start level and clears the counts before P is in the queue, so the new game
      // begins with both in place.
      onGameStart();
      keyboard.push(Key{'P', 0});
    } else {
      keyboard.push(Key{' ', 0});
    }
  }

  // The order matters. The tick is counted first so that a failure names it; the hook runs before
  // the checks so that what it breaks is caught in the same tick; the limit comes after them so
  // that the last tick is checked too. The key pushed last is for the next tick.
  void endTick() override {
    HeadlessHost::endTick();
    ++report_.ticks;
    waitsWithoutTick_ = 0;
    if (options_.afterTick) {
      options_.afterTick(*game_);
    }
    check();
    if (report_.ticks >= options_.ticks) {
      throw SoakStop{};
    }
    if (auto key = player_.nextKey(*game_)) {
      platform_->keyboard().push(*key);
    }
  }

 private:
  static Options hostOptions(const SoakOptions& options) {
    Options o;
    // The seed also shifts the clock within the hour after noon: seed 3 starts at second 43203.
    o.startSecondOfDay = 12 * 3600 + static_cast<int>(options.seed % 3600);
    return o;
  }

  std::string row25() const {
    const auto rows = game_->platform.screen().textRows();
    // An empty string matches no prompt, so a shorter screen is answered with SPACE.
    return rows.size() >= 25 ? rows[24] : std::string();
  }

  // Does not return: it notes the message with the state around it and the current tick, then ends
  // the run.
  [[noreturn]] void fail(const std::string& what) {
    const Game& g = *game_;
    std::ostringstream s;
    s << what << " (level " << g.flow.level << ", man at " << g.actors.playerX << ","
      << g.actors.playerY << ", seeker at " << g.actors.seekerX << "," << g.actors.seekerY
      << ", score " << g.flow.score << ")";
    report_.failure = s.str();
    report_.failureTick = report_.ticks;
    throw SoakStop{};
  }

  void onGameStart() {
    if (report_.games > 0) {
      ++report_.menLost;  // the last game ended with a lost man
    }
    ++report_.games;
    const auto& levels = options_.startLevels;
    // Goes round the list: with four levels, game 5 takes the first again. An empty list means
    // level 1.
    const int start =
        levels.empty() ? 1 : levels[static_cast<std::size_t>(report_.games - 1) % levels.size()];
    game_->aids.startLevel = static_cast<i16>(start);
    // The expected score is worked out per game, so its counts start from zero with each one.
    gameCompletions_ = gameLit_ = gameGaps_ = 0;
    screensThisGame_ = 0;
    player_.setGivenUp(false);
  }

  void onScreenStart() {
    const Game& g = *game_;
    // The screen before is judged now, by the level: higher than last time means it was completed,
    // otherwise a man was lost. The first screen of a game has none before it.
    if (screensThisGame_ > 0) {
      if (g.flow.level > lastLevel_) {
        ++report_.screensCompleted;
      } else {
        ++report_.menLost;
      }
    }
    ++screensThisGame_;
    ++report_.screens;
    // With a limit of 2 the player gives up on the third screen; 0 means no limit.
    if (options_.screensPerGame > 0 && screensThisGame_ > options_.screensPerGame) {
      player_.setGivenUp(true);
    }
    lastLevel_ = g.flow.level;
    report_.levels.insert(g.flow.level);
    report_.highestLevel = std::max<int>(report_.highestLevel, g.flow.level);
    // Taken on the fresh board, so that the next tick's check does not see the refilled ledger as
    // entries that rose.
    snapshot();
    if (g.platform.readPixel(0, 0) != kBackgroundColour) {
      fail("the ON sign stands on a fresh board");
    }
    checkLedger(false);
  }

  void snapshot() {
    const Game& g = *game_;
    ledger_ = g.board.ledger;
    bonusColumn_ = g.actors.bonusColumn;
    bonusRow_ = g.actors.bonusRow;
    gapSecondsLeft_ = g.actors.gapSecondsLeft;
  }

  // The tests go from coarse to fine and the first that fails gives the message. The step is
  // checked before it divides; with the left edge at 20 and step 4, x 50 fails because 30 leaves
  // 2.
  void checkOnLine(const char* who, int x, int y, int step) {
    const BoardGeometry& b = game_->board.geometry;
    std::ostringstream s;
    if (!onBoard(b, x, y)) {
      s << who << " off the board";
    } else if (positionClass(b, static_cast<i16>(x), static_cast<i16>(y)) == kInsideBox) {
      s << who << " inside a box, on no line";
    } else if (step <= 0 || (x - b.boardLeft) % step != 0 || (y - b.boardTop) % step != 0) {
      s << who << " off the lattice of his step " << step;
    } else {
      return;
    }
    fail(s.str());
  }

  // Counts the completions of this tick (an entry that fell to 0 or below) and checks that
  // `boxesLeft` counts the open entries and that no entry rose.
  void checkLedger(bool countCompletions) {
    const Game& g = *game_;
    const BoardGeometry& b = g.board.geometry;
    int open = 0;
    for (int r = 0; r < b.boxesDown; ++r) {
      for (int c = 0; c < b.boxesAcross; ++c) {
        const i16 now = g.board.ledger.at(c, r);
        const i16 before = ledger_.at(c, r);
        if (now > 0) {
          ++open;
        }
        // On a fresh board there is no earlier tick to compare with, so only the open entries are
        // counted.
        if (!countCompletions) {
          continue;
        }
        if (now > before) {
          fail("ledger entry of box " + std::to_string(c) + "," + std::to_string(r) +
               " rose from " + std::to_string(before) + " to " + std::to_string(now));
        }
        // True in the one tick where an entry crosses from above zero, such as 4 to -1, so each
        // box is counted once.
        if (before > 0 && now <= 0) {
          // The bonus place is the one from the last snapshot, as it stood before this tick.
          if (c == bonusColumn_ && r == bonusRow_) {
            ++gameLit_;
            ++report_.litCompletions;
          } else {
            ++gameCompletions_;
            ++report_.completions;
          }
        }
      }
    }
    if (open != g.board.boxesLeft) {
      fail("boxesLeft is " + std::to_string(g.board.boxesLeft) + " but " + std::to_string(open) +
           " boxes are open");
    }
  }

  void check() {
    const Game& g = *game_;
    const ActorState& a = g.actors;
    checkOnLine("the man", a.playerX, a.playerY, g.board.playerStep);
    checkOnLine("the seeker", a.seekerX, a.seekerY, g.board.seekerStep);
    // Must run before the score is compared, because it updates the counts the expected score is
    // made of.
    checkLedger(true);
    // Only the change from 0 counts, so a gap that stays open for many ticks is one gap.
    if (gapSecondsLeft_ == 0 && a.gapSecondsLeft != 0) {
      ++gameGaps_;
      ++report_.gaps;
    }
    const bool signShown = g.platform.readPixel(0, 0) == kRedColour;  // the sign's red corner
    if (signShown != (a.gapSecondsLeft != 0)) {
      fail(signShown ? "the ON sign shows with no gap open" : "a gap is open without its ON sign");
    }
    // 3 completions, 1 lit one and 2 gaps make 150 + 100 - 10 = 240. Whole numbers of this size
    // are exact in a float, so the plain comparison below holds.
    const float expected = 50.0F * static_cast<float>(gameCompletions_) +
                           100.0F * static_cast<float>(gameLit_) -
                           5.0F * static_cast<float>(gameGaps_);
    if (g.flow.score != expected) {
      std::ostringstream s;
      s << "score " << g.flow.score << " but " << gameCompletions_ << " completions, " << gameLit_
        << " lit completions and " << gameGaps_ << " gaps make " << expected;
      fail(s.str());
    }
    report_.bestScore = std::max(report_.bestScore, g.flow.score);
    // Last, because the ledger and gap checks above need the values of the tick before.
    snapshot();
  }

  const SoakOptions& options_;
  SoakReport& report_;
  AutoPlayer player_;
  Game* game_ = nullptr;
  BoxLedger ledger_;
  i16 bonusColumn_ = -1;
  i16 bonusRow_ = -1;
  i16 gapSecondsLeft_ = 0;
  int gameCompletions_ = 0;
  int gameLit_ = 0;
  int gameGaps_ = 0;
  int screensThisGame_ = 0;
  int lastLevel_ = 0;
  int waitsWithoutTick_ = 0;
};

}  // namespace

SoakReport runSoak(const SoakOptions& options) {
  SoakReport report;
  // Declared outside the block below so that the directory outlives the game that uses it; filled
  // only when the caller names none.
  std::optional<ScratchDirectory> scratch;
  std::string directory = options.directory;
  if (directory.empty()) {
    directory = scratch.emplace("vorlix-soak").path();
    if (directory.empty()) {
      report.failure = "cannot make a temporary directory";
      return report;
    }
  }
  {
    // Built in order of need and destroyed in reverse, the game first, before the report is
    // returned.
    SoakHost host(options, report);
    Platform platform(host, directory);
    Game game(platform);
    host.setGame(game);
    try {
      runProgram(game);
      // The program is expected to run until an exception stops it, so a normal return counts as a
      // failure.
      report.failure = "the program left its loop";
    } catch (const SoakStop&) {
    } catch (const ProgramEnd&) {
      report.failure = "the program ended";
    } catch (const ScriptEnded&) {
      report.failure = "the game waited for a key the player did not give";
    } catch (const RuntimeError& e) {
      report.failure = std::string("service error: ") + e.what();
    }
    // Failures noted by the host already carry their tick; those set in the handlers here get the
    // last one counted.
    if (!report.failure.empty() && report.failureTick < 0) {
      report.failureTick = report.ticks;
    }
  }
  return report;
}

// Holds counts and the failure text but no path or running time, so two runs with the same seed
// can be compared as text.
std::string describeSoak(const SoakReport& report) {
  std::ostringstream s;
  s << "ticks " << report.ticks << "\n"
    << "games " << report.games << "\n"
    << "screens " << report.screens << " (" << report.screensCompleted << " completed, "
    << report.menLost << " men lost)\n"
    << "highest level " << report.highestLevel << "\n"
    << "levels played";
  for (int level : report.levels) {
    s << " " << level;
  }
  s << "\n"
    << "boxes completed " << report.completions << " (+" << report.litCompletions << " lit)\n"
    << "gaps " << report.gaps << "\n"
    << "best score " << report.bestScore << "\n";
  if (report.failure.empty()) {
    s << "every check held\n";
  } else {
    s << "FAILED at tick " << report.failureTick << ": " << report.failure << "\n";
  }
  return s.str();
}

}  // namespace vorlix
