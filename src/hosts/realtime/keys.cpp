/*
 * Turns key presses, typed text and gamepad input into the characters and scan codes the game
 * reads. A key going down is tried first as a shortcut of the window, then by its place on the
 * keyboard, then as one of the player's extra keys. Other printable characters come through the
 * typed text, so each outcome also says whether that text must be dropped, or one press could
 * enter twice. Only the stick keeps state between calls.
 */
#include "hosts/realtime/keys.h"

#include <cstdlib>

#include "flow/game.h"

namespace vorlix {

namespace {

Key extended(std::uint8_t code) {
  return Key{0, code};
}

Key character(char ch) {
  return Key{ch, 0};
}

// The keypad with Num Lock off: the movement and editing keys printed on it.
std::optional<Key> keypadExtended(PhysicalKey key) {
  switch (key) {
    case PhysicalKey::Keypad0:
      return extended(scan::kIns);
    case PhysicalKey::Keypad1:
      return extended(scan::kEnd);
    case PhysicalKey::Keypad2:
      return extended(scan::kDown);
    case PhysicalKey::Keypad3:
      return extended(scan::kPgDn);
    case PhysicalKey::Keypad4:
      return extended(scan::kLeft);
    case PhysicalKey::Keypad6:
      return extended(scan::kRight);
    case PhysicalKey::Keypad7:
      return extended(scan::kHome);
    case PhysicalKey::Keypad8:
      return extended(scan::kUp);
    case PhysicalKey::Keypad9:
      return extended(scan::kPgUp);
    case PhysicalKey::KeypadPeriod:
      return extended(scan::kDel);
    default:
      return std::nullopt;  // the 5 in the middle has no second meaning
  }
}

// Relies on Keypad0 to KeypadPeriod standing together in PhysicalKey; KeypadEnter, KeypadMinus and
// KeypadPlus lie outside that range.
bool isKeypadDigitOrPeriod(PhysicalKey key) {
  return key >= PhysicalKey::Keypad0 && key <= PhysicalKey::KeypadPeriod;
}

// Gives nullopt for a key whose meaning comes from its text, such as a letter, and for the
// keypad's 5 with Num Lock off.
std::optional<Key> keyOf(PhysicalKey key, bool numLock) {
  switch (key) {
    case PhysicalKey::Up:
      return extended(scan::kUp);
    case PhysicalKey::Down:
      return extended(scan::kDown);
    case PhysicalKey::Left:
      return extended(scan::kLeft);
    case PhysicalKey::Right:
      return extended(scan::kRight);
    case PhysicalKey::Home:
      return extended(scan::kHome);
    case PhysicalKey::End:
      return extended(scan::kEnd);
    case PhysicalKey::PageUp:
      return extended(scan::kPgUp);
    case PhysicalKey::PageDown:
      return extended(scan::kPgDn);
    case PhysicalKey::Insert:
      return extended(scan::kIns);
    case PhysicalKey::Delete:
      return extended(scan::kDel);
    case PhysicalKey::Return:
    case PhysicalKey::KeypadEnter:
      return character('\r');
    case PhysicalKey::Space:
      return character(' ');
    case PhysicalKey::Backspace:
      return character(8);
    case PhysicalKey::Escape:
      return character(27);
    case PhysicalKey::Tab:
      return character('\t');
    default:
      break;
  }
  // Counts from F1, so F3 gives scan::kF1 + 2; this needs F1 to F10 in unbroken order in the enum.
  // F11 and F12 are left out, being shortcuts.
  if (key >= PhysicalKey::F1 && key <= PhysicalKey::F10) {
    return extended(static_cast<std::uint8_t>(
        scan::kF1 + (static_cast<int>(key) - static_cast<int>(PhysicalKey::F1))));
  }
  if (isKeypadDigitOrPeriod(key)) {
    if (!numLock) {
      return keypadExtended(key);
    }
    // The period follows Keypad9 in the enum, so the sum below would make it '0' + 10, a colon.
    if (key == PhysicalKey::KeypadPeriod) {
      return character('.');
    }
    return character(
        static_cast<char>('0' + (static_cast<int>(key) - static_cast<int>(PhysicalKey::Keypad0))));
  }
  return std::nullopt;
}

// The window's own keys.
Shortcut shortcutOf(const KeyDown& press) {
  if (press.key == PhysicalKey::F11 ||
      (press.alt && (press.key == PhysicalKey::Return || press.key == PhysicalKey::KeypadEnter))) {
    return Shortcut::Fullscreen;
  }
  if (press.key == PhysicalKey::F12) {
    return Shortcut::Mute;
  }
  if (press.key == PhysicalKey::Pause) {
    return Shortcut::Pause;
  }
  if (press.ctrl && (press.symbol == '-' || press.key == PhysicalKey::KeypadMinus)) {
    return Shortcut::VolumeDown;
  }
  if (press.ctrl &&
      (press.symbol == '+' || press.symbol == '=' || press.key == PhysicalKey::KeypadPlus)) {
    return Shortcut::VolumeUp;
  }
  return Shortcut::None;
}

}  // namespace

std::optional<Key> boundKeyNamed(std::string_view name) {
  if (name == "up") {
    return extended(scan::kUp);
  }
  if (name == "left") {
    return extended(scan::kLeft);
  }
  if (name == "down") {
    return extended(scan::kDown);
  }
  if (name == "right") {
    return extended(scan::kRight);
  }
  if (name == "gap") {
    return character(' ');
  }
  return std::nullopt;
}

bool steersInPlay(char symbol) {
  for (const char key : kDirectionKeys) {
    // Symbols arrive unshifted, so a capital is lowered before comparing: 'H' is matched by 'h',
    // while a digit is compared as it stands.
    const char unshifted = key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
    if (symbol == unshifted) {
      return true;
    }
  }
  return false;
}

KeyOutcome keyDown(const KeyDown& press, const KeyBindings& extraKeys) {
  KeyOutcome outcome;
  // Shortcuts go first because keyOf ignores Alt and would turn Alt+Enter into a plain RETURN for
  // the game.
  if (const Shortcut shortcut = shortcutOf(press); shortcut != Shortcut::None) {
    // A held volume key goes on turning the volume; the others act once a press.
    const bool volume = shortcut == Shortcut::VolumeDown || shortcut == Shortcut::VolumeUp;
    outcome.shortcut = press.repeat && !volume ? Shortcut::None : shortcut;
    // Set even when a repeat was turned into None, so a held shortcut key leaves no text behind.
    outcome.dropText = true;
    return outcome;
  }
  std::optional<Key> key = keyOf(press.key, press.numLock);
  // An extra key counts only in play, without Ctrl or Alt, and never replaces a key already found
  // by its place.
  if (!key && !press.onTextScreen && !press.ctrl && !press.alt && press.symbol != 0) {
    if (const auto bound = extraKeys.find(press.symbol);
        bound != extraKeys.end() && !steersInPlay(press.symbol)) {
      key = bound->second;
    }
  }
  // Keys handled here by their place make no text of their own; a held key makes none either.
  outcome.dropText = key.has_value() || press.repeat || isKeypadDigitOrPeriod(press.key);
  // The key found is withheld on a repeat, but dropText is already set, so its text stays out too.
  if (press.repeat && !(press.key == PhysicalKey::Backspace && press.lineEditing)) {
    return outcome;
  }
  outcome.key = key;
  return outcome;
}

// Goes byte by byte: each byte of a longer UTF-8 character is outside the ASCII range, so "aé1"
// gives just 'a' and '1'.
std::vector<Key> textKeys(std::string_view utf8) {
  std::vector<Key> keys;
  for (const char c : utf8) {
    // Only the printable characters of plain ASCII; the game knows no others.
    if (c >= ' ' && c <= '~') {
      keys.push_back(character(c));
    }
  }
  return keys;
}

std::optional<Key> padButtonDown(PadButton button) {
  switch (button) {
    case PadButton::A:
      return character(' ');
    case PadButton::B:
    case PadButton::Start:
      return character('\r');
    case PadButton::Up:
      return extended(scan::kUp);
    case PadButton::Down:
      return extended(scan::kDown);
    case PadButton::Left:
      return extended(scan::kLeft);
    case PadButton::Right:
      return extended(scan::kRight);
    case PadButton::Other:
      break;
  }
  return std::nullopt;
}

// Runs after either axis moves, using the last value of both. With x at 15000 and y at -20000 it
// gives up; if y then eases to -13000 it gives right, without a return to the centre. A tie goes
// to the horizontal axis.
std::optional<Key> StickArrows::update() {
  const int ax = std::abs(x_);
  const int ay = std::abs(y_);
  std::uint8_t direction = 0;
  if (ax >= kDeadZone || ay >= kDeadZone) {
    if (ax >= ay) {
      direction = x_ < 0 ? scan::kLeft : scan::kRight;
    } else {
      direction = y_ < 0 ? scan::kUp : scan::kDown;
    }
  }
  if (direction == direction_) {
    return std::nullopt;
  }
  // Stored even when 0, so that after a return to the dead zone the same direction gives its arrow
  // again.
  direction_ = direction;
  if (direction == 0) {
    return std::nullopt;
  }
  return extended(direction);
}

}  // namespace vorlix
