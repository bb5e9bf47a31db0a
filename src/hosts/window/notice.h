#pragma once

// A short word from the window to the player, shown in its title bar for a moment and outside
// the game's picture: "VORLIX - volume 70%" (see title.h).

#include <cstdint>
#include <string>

namespace vorlix {

class TitleNotice {
 public:
  static constexpr std::int64_t kShownMicros = 2'000'000;

  void show(std::string text, std::int64_t nowMicros) {
    text_ = std::move(text);
    until_ = nowMicros + kShownMicros;
  }

  // The notice at `nowMicros` while it lasts, else nothing.
  std::string text(std::int64_t nowMicros) const {
    return nowMicros < until_ ? text_ : std::string();
  }

 private:
  std::string text_;
  std::int64_t until_ = 0;
};

}  // namespace vorlix
