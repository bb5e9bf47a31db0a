/*
 * Drives Platform through a HeadlessHost whose clock is virtual, so that waits, keystrokes and
 * time of day can be checked to the microsecond without real delays. A test builds the host first
 * and hands it to the platform, then puts keys and actions on the host's schedule before making
 * the call that meets them. Blocking calls such as readKeyWait, inputLine and delay move the clock
 * forward themselves, delivering what falls due on the way. The checks then compare returned text,
 * screen rows and the clock's final value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/platform.h"

namespace vorlix {
namespace {

Key ch(char c) {
  return Key{c, 0};
}

TEST(Host, SeesItsPlatformOnlyWhileThePlatformLives) {
  struct Probe : HeadlessHost {
    // Reads the pointer the base class keeps, which outside code cannot reach without deriving
    // from the host.
    const Platform* platform() const { return platform_; }
  };
  Probe host;
  {
    // The inner block ends the platform's life before the host's, the reverse of the other tests,
    // so the cleared pointer can be observed.
    Platform p(host);
    EXPECT_EQ(host.platform(), &p);
  }
  EXPECT_EQ(host.platform(), nullptr);  // a host that ends after its game looks at nothing
}

TEST(HeadlessHost, KeysArriveAtTheirTimeAndWaitsMoveTheClock) {
  HeadlessHost host;
  Platform p(host);
  host.scheduleKeys(2000, {ch('a')});
  host.scheduleKeys(5000, {ch('b'), Key{0, scan::kUp}});
  // At time 0 the first key, due at 2000, has not arrived, and the non-waiting read answers with
  // an empty string.
  EXPECT_EQ(p.readKeyNoWait(), "");
  EXPECT_EQ(p.readKeyWait(), "a");
  EXPECT_EQ(host.nowMicros(), 2000);
  EXPECT_EQ(p.readKeyNoWait(), "");
  host.advanceTo(6000);
  EXPECT_EQ(p.readKeyNoWait(), "b");
  // An extended key reads as two characters, a zero and its scan code. The explicit length 2 is
  // needed because a plain literal would end at the zero.
  EXPECT_EQ(p.readKeyNoWait(), std::string("\0H", 2));
  EXPECT_THROW(p.readKeyWait(), ScriptEnded);  // no key left to wait for
}

TEST(HeadlessHost, ActionsRunInScheduleOrderAtATicksEndOrInsideAWait) {
  HeadlessHost host;
  Platform p(host);
  std::vector<std::string> seen;
  auto note = [&](const std::string& what) {
    // The label is captured by value because the parameter is gone when the action runs; the
    // vector and the host outlive it and are taken by reference.
    return [&seen, &host, what] { seen.push_back(what + "@" + std::to_string(host.nowMicros())); };
  };
  host.scheduleAction(1000, note("first"));
  host.scheduleKeys(1000, {ch('x')});
  // Shares time 1000 with the key above but was scheduled after it, so it already finds one key in
  // the buffer.
  host.scheduleAction(1000, [&] { seen.push_back("keys " + std::to_string(p.keyboard().size())); });
  // Scheduled before "mid" yet due later: time decides first, and scheduling order only settles
  // ties.
  host.scheduleAction(70000, note("late"));
  host.scheduleAction(30000, note("mid"));
  host.endTick();  // 55 ms
  // Within a tick nothing is seen until its end.
  EXPECT_EQ(seen, (std::vector<std::string>{"first@55000", "keys 1", "mid@55000"}));
  EXPECT_EQ(host.nowMicros(), kTickMicros);
  // Runs from 55000 to 155000. Unlike at a tick's end, an action met inside a wait sees its own
  // time, hence 70000.
  p.delay(100000);
  EXPECT_EQ(seen.back(), "late@70000");
  EXPECT_EQ(host.nowMicros(), 155000);
}

TEST(HeadlessHost, WaitForAKeyRunsEveryActionOnTheWay) {
  HeadlessHost host;
  Platform p(host);
  std::vector<std::int64_t> at;
  host.scheduleAction(100, [&] { at.push_back(host.nowMicros()); });
  host.scheduleAction(300, [&] { at.push_back(host.nowMicros()); });
  host.scheduleKeys(300, {ch('k')});
  // The minus sign tells this action from the other one at 300. It was scheduled after the key,
  // yet it still runs before the waiting read returns, while the one at 900 does not.
  host.scheduleAction(300, [&] { at.push_back(-host.nowMicros()); });
  host.scheduleAction(900, [&] { at.push_back(host.nowMicros()); });
  host.scheduleAction(1200, [&] { at.push_back(host.nowMicros()); });
  EXPECT_EQ(p.readKeyWait(), "k");
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 300, -300}));
  // No key is left: the endless wait passes every later snapshot at its own time, then the
  // run is over.
  EXPECT_THROW(p.readKeyWait(), ScriptEnded);
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 300, -300, 900, 1200}));
  EXPECT_EQ(host.nowMicros(), 1200);
}

TEST(Keyboard, AFullBufferDropsTheSixteenthKey) {
  HeadlessHost host;
  Platform p(host);
  std::vector<Key> keys;
  // Sixteen keys, 'a' to 'p', arrive at once; the buffer keeps the first fifteen, so 'p' is the
  // one lost.
  for (char c = 'a'; c < 'a' + 16; ++c) {
    keys.push_back(ch(c));
  }
  host.scheduleKeys(0, keys);
  std::string read;
  // An empty read means the buffer is drained and ends the loop.
  for (std::string k; !(k = p.readKeyNoWait()).empty();) {
    read += k;
  }
  EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(Keyboard, WaitingReadTakesAWholeExtendedKey) {
  HeadlessHost host;
  Platform p(host);
  host.scheduleKeys(0, {Key{0, scan::kLeft}, ch('q')});
  // The waiting read returns just the zero, but the scan code goes with it: the next read gives
  // "q", not a leftover half of the arrow key.
  EXPECT_EQ(p.readKeyWait(), std::string(1, '\0'));
  EXPECT_EQ(p.readKeyWait(), "q");
}

TEST(InputLine, EchoesEditsAndLeavesTheCursorOnTheRow) {
  HeadlessHost host;
  Platform p(host);
  p.setScreenMode(0);
  p.setWidth(40);
  p.clearScreen();
  p.locate(5, 3);
  // "AB", a Backspace, an arrow, a tab and Esc (ignored), "C,D E", Enter.
  host.scheduleKeys(0, {ch('A'), ch('B'), ch(8), Key{0, scan::kRight}, ch(9), ch(27), ch('C'),
                        ch(','), ch('D'), ch(' '), ch('E'), ch(13), ch('z')});
  EXPECT_EQ(p.inputLine("Initials? "), "AC,D E");
  EXPECT_EQ(p.readKeyNoWait(), "z");  // nothing read beyond Enter
  const std::vector<std::string> rows = p.screen().textRows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[4].substr(0, 20), "  Initials? AC,D E  ");
  EXPECT_EQ(p.screen().cursorRow(), 5);
  // The prompt starts in column 3 and takes 10 columns, the answer takes 6 more, so the cursor
  // rests at 3 + 10 + 6 = 19.
  EXPECT_EQ(p.screen().cursorColumn(), 19);
}

// The window shows a text cursor while the line input waits, and only then.
TEST(InputLine, SaysWhileItWaitsForItsLine) {
  HeadlessHost host;
  Platform p(host);
  p.setScreenMode(0);
  std::vector<bool> seen;
  // Falls between the start of the wait and the first key at 1000, so it samples the flag while
  // inputLine is blocked.
  host.scheduleAction(500, [&] { seen.push_back(p.lineInputWaiting()); });
  host.scheduleKeys(1000, {ch('a'), ch(13)});
  EXPECT_FALSE(p.lineInputWaiting());
  EXPECT_EQ(p.inputLine("? "), "a");
  EXPECT_EQ(seen, std::vector<bool>{true});
  EXPECT_FALSE(p.lineInputWaiting());
  // A wait that ends the program does not leave the flag standing.
  host.scheduleAction(2000, [] { throw ProgramEnd{}; });
  // The exception leaves inputLine from inside its wait, so the flag has to be cleared on that
  // path as well as on a normal return.
  EXPECT_THROW(p.inputLine("? "), ProgramEnd);
  EXPECT_FALSE(p.lineInputWaiting());
}

TEST(InputLine, BackspaceOnAnEmptyLineDoesNothing) {
  HeadlessHost host;
  Platform p(host);
  p.setScreenMode(0);
  p.setWidth(40);
  p.clearScreen();
  // Covers Backspace both before anything is typed and after the only letter is gone; the surplus
  // ones must not eat into the prompt.
  host.scheduleKeys(0, {ch(8), ch(8), ch('x'), ch(8), ch(8), ch('y'), ch(13)});
  EXPECT_EQ(p.inputLine(">"), "y");
  const std::vector<std::string> rows = p.screen().textRows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0].substr(0, 4), ">y  ");
}

// Row 25 does not scroll: a line typed past its end goes on at its start, and Backspace takes
// the echo back from the end of row 25, not from row 24.
TEST(InputLine, BackspaceAfterTheEchoWrappedOnRowTwentyFive) {
  HeadlessHost host;
  Platform p(host);
  p.setScreenMode(0);
  p.setWidth(40);
  p.clearScreen();
  p.locate(25, 1);
  std::string typed = "abcdefghijklmnopqrst";  // the 19th lands in column 40
  typed += "\b\b\r";
  for (std::size_t i = 0; i < typed.size(); ++i) {  // one at a time: the buffer holds 15
    host.scheduleKeys(static_cast<std::int64_t>(i) * 1000, {ch(typed[i])});
  }
  // The prompt fills columns 1 to 21 and the letters start at 22, so the 20th letter, 't', wraps
  // onto column 1 and overwrites the 'E'. The first Backspace blanks column 1, the second goes
  // back to column 40 and removes 's'. Eighteen letters remain, and the prompt's 'E' is not
  // restored.
  EXPECT_EQ(p.inputLine("Enter your initials: "), "abcdefghijklmnopqr");
  const std::vector<std::string> rows = p.screen().textRows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[24], " nter your initials: abcdefghijklmnopqr ");
  EXPECT_EQ(p.screen().cursorRow(), 25);
  EXPECT_EQ(p.screen().cursorColumn(), 40);
}

TEST(Clock, TimeOfDayFollowsTheVirtualClockAndWrapsAtMidnight) {
  // The first option is the start time in seconds since midnight, here two seconds before the day
  // ends.
  HeadlessHost host(HeadlessHost::Options{23 * 3600 + 59 * 60 + 58, 55000});
  Platform p(host);
  EXPECT_EQ(p.timeOfDayText(), "23:59:58");
  host.advanceTo(1'999'999);
  EXPECT_EQ(p.timeOfDayText(), "23:59:59");
  host.advanceTo(2'000'000);
  EXPECT_EQ(p.timeOfDayText(), "00:00:00");
  // 3662 seconds after the start, less the 2 that were left of the old day, is 3660 seconds:
  // 01:01:00.
  host.advanceTo(3'600'000'000LL + 62'000'000);
  EXPECT_EQ(p.timeOfDayText(), "01:01:00");
}

TEST(Clock, IdleOnTheClockGoesToTheNextWholeSecond) {
  HeadlessHost host;
  Platform p(host);
  host.advanceTo(1'250'000);
  p.idle(WaitReason::Clock);
  EXPECT_EQ(host.nowMicros(), 2'000'000);
  // Already exactly on a whole second, the wait still goes on to the following one; otherwise a
  // loop idling on the clock would never advance.
  p.idle(WaitReason::Clock);
  EXPECT_EQ(host.nowMicros(), 3'000'000);
}

TEST(Random, IsDeterministicFromItsSeedAndBelowOne) {
  HeadlessHost host;
  // Two platforms share one host but keep separate generators: drawing from them in turn must not
  // disturb either sequence.
  Platform a(host);
  Platform b(host);
  a.randomize(42);
  b.randomize(42);
  float lowest = 1, highest = 0;
  bool differs = false;
  for (int i = 0; i < 20000; ++i) {
    const float x = a.randomNumber();
    ASSERT_EQ(x, b.randomNumber());
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    // The extremes over 20000 draws show that the values spread over nearly the whole range, which
    // the bounds checks alone would not.
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  EXPECT_LT(lowest, 0.01f);
  EXPECT_GT(highest, 0.99f);
  b.randomize(43);
  a.randomize(42);
  for (int i = 0; i < 3; ++i) {
    differs |= a.randomNumber() != b.randomNumber();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace vorlix
