/*
 * Turns browser key presses and polled gamepad readings into the game's keys. A press is mapped
 * from its code to a physical key, and keyDown then decides whether it is a key, a shortcut or
 * plain text. Pads have no such events, so PagePads keeps each pad's last buttons and stick state
 * and compares every new reading with them.
 */
#include "hosts/web/page_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vorlix {

namespace {

constexpr std::array<std::pair<std::string_view, PhysicalKey>, 17> kNamedKeys = {{
    {"ArrowUp", PhysicalKey::Up},
    {"ArrowDown", PhysicalKey::Down},
    {"ArrowLeft", PhysicalKey::Left},
    {"ArrowRight", PhysicalKey::Right},
    {"Home", PhysicalKey::Home},
    {"End", PhysicalKey::End},
    {"PageUp", PhysicalKey::PageUp},
    {"PageDown", PhysicalKey::PageDown},
    {"Insert", PhysicalKey::Insert},
    {"Delete", PhysicalKey::Delete},
    {"Enter", PhysicalKey::Return},
    {"NumpadEnter", PhysicalKey::KeypadEnter},
    {"Space", PhysicalKey::Space},
    {"Backspace", PhysicalKey::Backspace},
    {"Escape", PhysicalKey::Escape},
    {"Tab", PhysicalKey::Tab},
    {"NumpadDecimal", PhysicalKey::KeypadPeriod},
}};

}  // namespace

PhysicalKey physicalKeyOfCode(std::string_view code) {
  for (const auto& [name, key] : kNamedKeys) {
    if (code == name) {
      return key;
    }
  }
  // The function keys and the keypad's digits: a name and a number.
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    int number = 0;
    for (const char c : code.substr(1)) {
      // -1 marks a character that is not a digit, so a code such as "Fn" ends as Other.
      number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : -1;
      if (number < 0) {
        return PhysicalKey::Other;
      }
    }
    // "F5" gives F1 + 4, while "F0" and "F12" fall through to Other.
    if (number >= 1 && number <= 11) {  // F1 to F11 follow one another
      return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::F1) + number - 1);
    }
  }
  // "Numpad8" gives Keypad0 + 8, which needs the keypad digits to stay consecutive and ascending
  // in PhysicalKey.
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Keypad0) + (code[6] - '0'));
  }
  return PhysicalKey::Other;
}

PageKeyOutcome pageKeyDown(const PageKey& press) {
  KeyDown down;
  down.key = physicalKeyOfCode(press.code);
  down.numLock = press.numLock;
  down.alt = press.alt;
  down.repeat = press.repeat;
  down.lineEditing = press.lineEditing;
  const KeyOutcome outcome = keyDown(down);
  PageKeyOutcome result;
  // Of the window's own keys the page knows fullscreen; the others never reach the game either.
  result.toggleFullscreen = outcome.shortcut == Shortcut::Fullscreen;
  // A key chosen by keyDown wins over the text, so one press never enters the buffer both ways.
  // The text counts only when there is no such key and dropText is not set.
  if (outcome.key) {
    result.keys.push_back(*outcome.key);
  } else if (!outcome.dropText) {
    result.keys = textKeys(press.text);
  }
  // A press whose text was dropped is still taken, though it yields no key. One that means nothing
  // here is left to the browser.
  result.taken = outcome.shortcut != Shortcut::None || outcome.dropText || !result.keys.empty();
  return result;
}

PadButton padButtonOfStandardIndex(int index) {
  switch (index) {
    case 0:
      return PadButton::A;
    case 1:
      return PadButton::B;
    case 9:
      return PadButton::Start;
    case 12:
      return PadButton::Up;
    case 13:
      return PadButton::Down;
    case 14:
      return PadButton::Left;
    case 15:
      return PadButton::Right;
    default:
      return PadButton::Other;
  }
}

std::vector<Key> PagePads::read(int pad, std::uint32_t buttons, double x, double y) {
  Pad& state = pads_[pad];
  std::vector<Key> keys;
  // Only bits that went from 0 to 1 count: 0b0001 followed by 0b0011 leaves 0b0010, so a held
  // button gives one key until it is released. A pad seen for the first time starts from 0, and
  // buttons already down then count as pressed.
  const std::uint32_t pressed = buttons & ~state.buttons;
  state.buttons = buttons;
  for (int index = 0; index < 32; ++index) {
    if ((pressed & (1u << index)) != 0) {
      if (const std::optional<Key> key = padButtonDown(padButtonOfStandardIndex(index))) {
        keys.push_back(*key);
      }
    }
  }
  // Scales -1 to 1 onto -32767 to 32767, clamping first so that a reading slightly out of range
  // stays within those limits.
  auto axis = [](double value) {
    return static_cast<int>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
  };
  if (const std::optional<Key> key = state.stick.moveX(axis(x))) {
    keys.push_back(*key);
  }
  if (const std::optional<Key> key = state.stick.moveY(axis(y))) {
    keys.push_back(*key);
  }
  return keys;
}

}  // namespace vorlix
