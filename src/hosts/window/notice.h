#pragma once

// A word from the window to the player for a while: in its title bar ("VORLIX - volume 70%",
// see title.h) and over the picture (see notice_overlay.h).

#include <cstdint>
#include <optional>
#include <string>

namespace vorlix {

class TitleNotice {
 public:
  static constexpr std::int64_t kShownMicros = 2'000'000;

  void show(std::string text, std::int64_t nowMicros, std::int64_t forMicros = kShownMicros) {
    text_ = std::move(text);
    until_ = nowMicros + forMicros;
  }
  // When the notice shown at `nowMicros` goes; none when there is none.
  std::optional<std::int64_t> endsAt(std::int64_t nowMicros) const {
    return nowMicros < until_ ? std::optional<std::int64_t>(until_) : std::nullopt;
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
