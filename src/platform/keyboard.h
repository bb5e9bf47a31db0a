#pragma once

// The keyboard as the game knows it: key presses in a buffer of the PC's size.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace vorlix {

// One key press as the keyboard buffer holds it: a character, or for an extended key (arrows,
// function keys, ...) the character 0 and the PC scan code.
struct Key {
  char ch = 0;
  std::uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

// PC scan codes of the extended keys the game knows.
namespace scan {
inline constexpr std::uint8_t kUp = 72, kLeft = 75, kRight = 77, kDown = 80, kHome = 71, kEnd = 79,
                              kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83,
                              kF1 = 59;  // F1..F10 are 59..68
}

// The keyboard buffer: 15 keys like the PC's; a key pressed while it is full is dropped.
class Keyboard {
 public:
  static constexpr std::size_t kCapacity = 15;
  bool push(Key key) {
    if (keys_.size() >= kCapacity) {
      return false;
    }
    keys_.push_back(key);
    return true;
  }
  std::optional<Key> pop() {
    if (keys_.empty()) {
      return std::nullopt;
    }
    Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<Key> keys_;
};

}  // namespace vorlix
