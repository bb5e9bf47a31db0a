// The settings file with any bytes in it. No crash; a problem quotes a little of its line,
// escaped, so it never fills or garbles the terminal; no extra key takes a key that steers
// already; and a setting changed reads back as written while every other setting and every
// CR LF line ending stays as it was.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/realtime/keys.h"
#include "hosts/window/settings.h"

namespace {

bool sameOtherThanVolume(const vorlix::Settings& a, const vorlix::Settings& b) {
  return a.fullscreen == b.fullscreen && a.window.has_value() == b.window.has_value() &&
         (!a.window ||
          (a.window->width == b.window->width && a.window->height == b.window->height)) &&
         a.mute == b.mute && a.integerScaling == b.integerScaling && a.extraKeys == b.extraKeys &&
         a.server == b.server;
}

std::size_t lineEndings(std::string_view text, std::string_view ending) {
  std::size_t n = 0;
  for (std::size_t at = text.find(ending); at != text.npos; at = text.find(ending, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vorlix::SettingsRead read = vorlix::parseSettings(text);
  for (const std::string& problem : read.problems) {
    const bool printable = std::all_of(problem.begin(), problem.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (!printable || problem.size() > 400) {
      std::abort();
    }
  }
  if (read.problems.size() >
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1) {
    std::abort();  // one problem a line at the most
  }
  for (const auto& [symbol, key] : read.settings.extraKeys) {
    if (vorlix::steersInPlay(symbol)) {
      std::abort();
    }
  }

  const std::string changed = vorlix::withSetting(text, "volume", "37");
  const vorlix::SettingsRead again = vorlix::parseSettings(changed);
  if (again.settings.volume != 37 || !sameOtherThanVolume(read.settings, again.settings) ||
      again.problems.size() > read.problems.size() ||
      lineEndings(changed, "\r\n") < lineEndings(text, "\r\n")) {
    std::abort();
  }
  return 0;
}
