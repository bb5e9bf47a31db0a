#pragma once

// What the keys and the gamepad of today's machines mean to the game. The game knows the PC's
// keyboard: characters, and for the extended keys a zero character and the PC scan code.
// Movement keys are taken by their place on the keyboard, so every layout steers the same;
// printable characters come from the text the system makes of the keys, so Shift, Caps Lock
// and the layout give the character the player expects.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vorlix {

// The keys taken by their place on the keyboard.
enum class PhysicalKey : std::uint8_t {
  Other,  // a key whose meaning comes from its text, or none
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  Return,
  KeypadEnter,
  Space,
  Backspace,
  Escape,
  Tab,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
  F12,
  KeypadMinus,
  KeypadPlus,
  Pause,
};

struct KeyDown {
  PhysicalKey key = PhysicalKey::Other;
  bool numLock = false;
  bool alt = false;
  bool repeat = false;       // the system repeating a held key
  bool lineEditing = false;  // a line of text is being typed
  bool ctrl = false;
  // The character the key stands for on the player's layout, unshifted (a letter in lower
  // case), or 0.
  char symbol = 0;
  bool onTextScreen = false;  // the menu, the sign-in or the instructions: no play
};

// What the window does with a key of its own; the game never sees these.
enum class Shortcut : std::uint8_t {
  None,
  Fullscreen,  // F11 or Alt+Enter
  Mute,        // F12: the sound off and on again
  VolumeDown,  // Ctrl+minus
  VolumeUp,    // Ctrl+plus (or Ctrl+=, the same key without Shift)
  Pause,       // the Pause key: the game's timeline stops, and goes on at the next key
};

struct KeyOutcome {
  std::optional<Key> key;              // what goes into the keyboard buffer
  Shortcut shortcut = Shortcut::None;  // the window's business, not the game's
  bool dropText = false;               // the text the system makes of this key press is not a key
};

// Extra keys the player chose for steering and the gap, by the character each key types (in
// lower case), each standing for one of the keys the game knows. They act during play only,
// so the initials and the menu's letters are typed as ever.
using KeyBindings = std::map<char, Key>;

// Whether the key that types `symbol` (unshifted, in lower case) already steers in play, as it
// is or with Shift or Caps Lock: the digit-row 8 4 2 6, and the letters of capital H K P M. Such
// a key keeps its meaning and is never an extra key.
bool steersInPlay(char symbol);

// The game's key for a binding's name: "up", "left", "down", "right" (the arrows) or "gap"
// (SPACE); nullopt for any other name.
std::optional<Key> boundKeyNamed(std::string_view name);

// A key going down. A held key is not repeated into the buffer (Backspace while a line is
// typed excepted), so a turn pressed after a long hold still acts at once.
KeyOutcome keyDown(const KeyDown& press, const KeyBindings& extraKeys = {});

// The key of a piece of typed text: a printable character, one at a time.
std::vector<Key> textKeys(std::string_view utf8);

// Gamepad buttons the game listens to.
enum class PadButton : std::uint8_t { Other, A, B, Start, Up, Down, Left, Right };

// The D-pad steers like the arrow keys, A cuts a gap like SPACE, B and Start are RETURN.
std::optional<Key> padButtonDown(PadButton button);

// The left stick as the arrow keys: an arrow each time it is pushed out of the dead zone in a
// new direction (the axis pushed further wins).
class StickArrows {
 public:
  static constexpr int kDeadZone = 12000;  // of 32767

  std::optional<Key> moveX(int value) {
    x_ = value;
    return update();
  }
  std::optional<Key> moveY(int value) {
    y_ = value;
    return update();
  }

 private:
  std::optional<Key> update();

  int x_ = 0;
  int y_ = 0;
  std::uint8_t direction_ = 0;  // the scan code of the arrow held, 0 in the dead zone
};

}  // namespace vorlix
