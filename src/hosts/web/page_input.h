#pragma once

// What the browser's keys and gamepads mean to the game. The browser names a key by its place
// on the keyboard (KeyboardEvent.code) and by the text it makes (KeyboardEvent.key); the
// window's key meanings decide the rest. Gamepads are read by polling, so their buttons and
// stick are turned into key presses here, one for each press.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/realtime/keys.h"

namespace vorlix {

// The key at the place the browser names ("ArrowUp", "Numpad8", "F11", ...).
PhysicalKey physicalKeyOfCode(std::string_view code);

// A key press as the page sees it.
struct PageKey {
  std::string_view code;  // KeyboardEvent.code
  std::string_view text;  // KeyboardEvent.key when it is one character, else empty
  bool numLock = false;
  bool alt = false;
  bool repeat = false;
  bool lineEditing = false;  // a line of text is being typed
};

struct PageKeyOutcome {
  std::vector<Key> keys;          // what goes into the keyboard buffer
  bool toggleFullscreen = false;  // the page's business, not the game's
  bool taken = false;             // the browser should do nothing of its own with the key
};

PageKeyOutcome pageKeyDown(const PageKey& press);

// The buttons of a gamepad in the browser's standard layout.
PadButton padButtonOfStandardIndex(int index);

// The gamepads as key presses: each reading of a pad gives the keys of the buttons that went
// down since the last reading and of the stick's moves.
class PagePads {
 public:
  // `buttons`: one bit a button of the standard layout; `x`, `y`: the left stick, -1 to 1.
  std::vector<Key> read(int pad, std::uint32_t buttons, double x, double y);
  // The pad was unplugged.
  void forget(int pad) { pads_.erase(pad); }

 private:
  struct Pad {
    std::uint32_t buttons = 0;
    StickArrows stick;
  };
  std::map<int, Pad> pads_;
};

}  // namespace vorlix
