// What a key or a gamepad means: the PC keys the game gets, the shortcuts it never sees.

#include "hosts/realtime/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlix {
namespace {

Key ext(std::uint8_t code) {
  return Key{0, code};
}
Key chr(char c) {
  return Key{c, 0};
}

TEST(KeyDown, GivesThePcKeys) {
  struct Case {
    PhysicalKey key;
    bool numLock;
    std::optional<Key> expected;
  };
  for (const Case& c : {
           Case{PhysicalKey::Up, false, ext(72)},
           Case{PhysicalKey::Left, false, ext(75)},
           Case{PhysicalKey::Right, false, ext(77)},
           Case{PhysicalKey::Down, false, ext(80)},
           Case{PhysicalKey::Home, false, ext(71)},
           Case{PhysicalKey::End, false, ext(79)},
           Case{PhysicalKey::PageUp, false, ext(73)},
           Case{PhysicalKey::PageDown, false, ext(81)},
           Case{PhysicalKey::Insert, false, ext(82)},
           Case{PhysicalKey::Delete, false, ext(83)},
           Case{PhysicalKey::F1, false, ext(59)},
           Case{PhysicalKey::F10, false, ext(68)},
           Case{PhysicalKey::Return, false, chr(13)},
           Case{PhysicalKey::KeypadEnter, true, chr(13)},
           Case{PhysicalKey::Space, false, chr(32)},
           Case{PhysicalKey::Backspace, false, chr(8)},
           Case{PhysicalKey::Escape, false, chr(27)},
           Case{PhysicalKey::Tab, false, chr(9)},
           // The keypad: digits with Num Lock, the keys printed on it without.
           Case{PhysicalKey::Keypad8, true, chr('8')},
           Case{PhysicalKey::Keypad8, false, ext(72)},
           Case{PhysicalKey::Keypad4, false, ext(75)},
           Case{PhysicalKey::Keypad6, false, ext(77)},
           Case{PhysicalKey::Keypad2, false, ext(80)},
           Case{PhysicalKey::Keypad0, true, chr('0')},
           Case{PhysicalKey::Keypad0, false, ext(82)},
           Case{PhysicalKey::KeypadPeriod, false, ext(83)},
           Case{PhysicalKey::KeypadPeriod, true, chr('.')},
           Case{PhysicalKey::Keypad5, false, {}},
           Case{PhysicalKey::Other, false, {}},
       }) {
    const KeyOutcome outcome = keyDown({.key = c.key, .numLock = c.numLock});
    EXPECT_EQ(outcome.key, c.expected) << static_cast<int>(c.key) << " num lock " << c.numLock;
    EXPECT_EQ(outcome.shortcut, Shortcut::None);
    // A key given here must not come a second time as text; a letter comes only as text.
    EXPECT_EQ(outcome.dropText, c.expected.has_value() || c.key == PhysicalKey::Keypad5);
  }
}

TEST(KeyDown, FullscreenKeysNeverReachTheGame) {
  for (const KeyDown press :
       {KeyDown{.key = PhysicalKey::F11}, KeyDown{.key = PhysicalKey::Return, .alt = true},
        KeyDown{.key = PhysicalKey::KeypadEnter, .alt = true}}) {
    const KeyOutcome outcome = keyDown(press);
    EXPECT_EQ(outcome.shortcut, Shortcut::Fullscreen);
    EXPECT_FALSE(outcome.key);
    EXPECT_TRUE(outcome.dropText);
  }
  // Held down, F11 does not flicker the window in and out of fullscreen.
  EXPECT_EQ(keyDown({.key = PhysicalKey::F11, .repeat = true}).shortcut, Shortcut::None);
}

TEST(KeyDown, VolumeAndPauseShortcutsNeverReachTheGame) {
  struct Case {
    KeyDown press;
    Shortcut expected;
  };
  for (const Case& c : {
           Case{{.key = PhysicalKey::F12}, Shortcut::Mute},
           Case{{.key = PhysicalKey::F12, .repeat = true}, Shortcut::None},  // once a press
           Case{{.ctrl = true, .symbol = '-'}, Shortcut::VolumeDown},
           Case{{.repeat = true, .ctrl = true, .symbol = '-'}, Shortcut::VolumeDown},  // held
           Case{{.ctrl = true, .symbol = '+'}, Shortcut::VolumeUp},
           Case{{.ctrl = true, .symbol = '='}, Shortcut::VolumeUp},  // plus without Shift
           Case{{.key = PhysicalKey::KeypadMinus, .ctrl = true}, Shortcut::VolumeDown},
           Case{{.key = PhysicalKey::KeypadPlus, .ctrl = true}, Shortcut::VolumeUp},
           Case{{.key = PhysicalKey::Pause}, Shortcut::Pause},
           Case{{.key = PhysicalKey::Pause, .repeat = true}, Shortcut::None},
       }) {
    const KeyOutcome outcome = keyDown(c.press);
    EXPECT_EQ(outcome.shortcut, c.expected) << static_cast<int>(c.press.key) << c.press.symbol;
    EXPECT_FALSE(outcome.key);
    EXPECT_TRUE(outcome.dropText);
  }
  // Without Ctrl, minus and plus are the characters they always were.
  for (const KeyDown press : {KeyDown{.symbol = '-'}, KeyDown{.key = PhysicalKey::KeypadPlus}}) {
    const KeyOutcome outcome = keyDown(press);
    EXPECT_EQ(outcome.shortcut, Shortcut::None);
    EXPECT_FALSE(outcome.dropText);  // its text is the key
  }
}

TEST(KeyDown, ExtraKeysSteerDuringPlayOnly) {
  const KeyBindings wasd = {
      {'w', ext(72)}, {'a', ext(75)}, {'s', ext(80)}, {'d', ext(77)}, {'e', chr(' ')}};
  EXPECT_EQ(keyDown({.symbol = 'w'}, wasd).key, ext(72));
  EXPECT_EQ(keyDown({.symbol = 'd'}, wasd).key, ext(77));
  EXPECT_EQ(keyDown({.symbol = 'e'}, wasd).key, chr(' '));
  EXPECT_TRUE(keyDown({.symbol = 'w'}, wasd).dropText);  // not a "w" as well
  EXPECT_FALSE(keyDown({.repeat = true, .symbol = 'w'}, wasd).key);
  // At the menu and the sign-in the letters are letters: initials such as WAS still type.
  const KeyOutcome typed = keyDown({.symbol = 'w', .onTextScreen = true}, wasd);
  EXPECT_FALSE(typed.key);
  EXPECT_FALSE(typed.dropText);
  // A letter not bound, and the game's own keys, are as ever.
  EXPECT_FALSE(keyDown({.symbol = 'q'}, wasd).key);
  EXPECT_EQ(keyDown({.key = PhysicalKey::Up}, wasd).key, ext(72));
  EXPECT_FALSE(keyDown({.ctrl = true, .symbol = 'w'}, wasd).key);
}

// The keys that steer already (the digit-row 8 4 2 6, capital H K P M) keep their meaning
// whatever is bound to them: their text reaches the game as ever.
TEST(KeyDown, ExtraKeysNeverChangeTheGamesOwn) {
  const KeyBindings taken = {{'8', ext(80)}, {'h', ext(80)}, {'k', chr(' ')},
                             {'p', ext(72)}, {'m', ext(75)}, {'4', ext(77)},
                             {'2', ext(72)}, {'6', ext(75)}, {'s', ext(80)}};
  for (const char symbol : {'8', '4', '2', '6', 'h', 'k', 'p', 'm'}) {
    EXPECT_TRUE(steersInPlay(symbol)) << symbol;
    const KeyOutcome outcome = keyDown({.symbol = symbol}, taken);
    EXPECT_FALSE(outcome.key) << symbol;
    EXPECT_FALSE(outcome.dropText) << symbol;
  }
  for (const char symbol : {'s', 'w', 'a', 'd', 'e', '5', 'j', 'q', ';'}) {
    EXPECT_FALSE(steersInPlay(symbol)) << symbol;
  }
  EXPECT_EQ(keyDown({.symbol = 's'}, taken).key, ext(80));
}

TEST(KeyDown, HeldKeysAreNotRepeatedSaveBackspaceInALine) {
  EXPECT_FALSE(keyDown({.key = PhysicalKey::Right, .repeat = true}).key);
  const KeyOutcome letter = keyDown({.key = PhysicalKey::Other, .repeat = true});
  EXPECT_FALSE(letter.key);
  EXPECT_TRUE(letter.dropText);  // the repeated text of a held letter is dropped too
  EXPECT_FALSE(keyDown({.key = PhysicalKey::Backspace, .repeat = true}).key);
  EXPECT_EQ(keyDown({.key = PhysicalKey::Backspace, .repeat = true, .lineEditing = true}).key,
            chr(8));
  EXPECT_FALSE(keyDown({.key = PhysicalKey::Space, .repeat = true, .lineEditing = true}).key);
}

TEST(TextKeys, PrintableAsciiOnly) {
  EXPECT_EQ(textKeys("aB8 ,"),
            (std::vector<Key>{chr('a'), chr('B'), chr('8'), chr(' '), chr(',')}));
  EXPECT_TRUE(textKeys("\xc3\xa9").empty());  // e acute: no such key on the game's keyboard
  EXPECT_TRUE(textKeys("\x7f").empty());
}

TEST(Gamepad, ButtonsAreSpaceReturnAndArrows) {
  EXPECT_EQ(padButtonDown(PadButton::A), chr(' '));
  EXPECT_EQ(padButtonDown(PadButton::B), chr('\r'));
  EXPECT_EQ(padButtonDown(PadButton::Start), chr('\r'));
  EXPECT_EQ(padButtonDown(PadButton::Up), ext(72));
  EXPECT_EQ(padButtonDown(PadButton::Left), ext(75));
  EXPECT_EQ(padButtonDown(PadButton::Right), ext(77));
  EXPECT_EQ(padButtonDown(PadButton::Down), ext(80));
  EXPECT_FALSE(padButtonDown(PadButton::Other));
}

TEST(Gamepad, StickGivesOneArrowPerNewDirection) {
  StickArrows stick;
  EXPECT_FALSE(stick.moveX(StickArrows::kDeadZone - 1));  // resting drift
  EXPECT_EQ(stick.moveX(20000), ext(77));
  EXPECT_FALSE(stick.moveX(32767));         // held: no repeats
  EXPECT_FALSE(stick.moveY(-15000));        // still mostly right
  EXPECT_EQ(stick.moveY(-32768), ext(72));  // now mostly up
  EXPECT_FALSE(stick.moveX(0));
  EXPECT_FALSE(stick.moveY(0));             // back to rest
  EXPECT_EQ(stick.moveY(-32768), ext(72));  // up again is a new press
  EXPECT_FALSE(stick.moveY(0));
  EXPECT_EQ(stick.moveX(-20000), ext(75));
  EXPECT_FALSE(stick.moveX(0));
  EXPECT_EQ(stick.moveY(20000), ext(80));
}

}  // namespace
}  // namespace vorlix
