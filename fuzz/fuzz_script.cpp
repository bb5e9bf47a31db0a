// The runner's script parser with any text. No crash, no hang; a script it accepts has its
// events in order of time and of line, each snapshot with its path; a script it refuses
// names a line of the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "runner/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) {
    lines += c == '\n' ? 1 : 0;
  }

  const auto parsed = vorlix::parseScript(text);
  if (const auto* error = std::get_if<vorlix::ScriptError>(&parsed)) {
    if (error->line < 1 || error->line > lines || error->message.empty()) {
      std::abort();
    }
    return 0;
  }
  const vorlix::Script& script = std::get<vorlix::Script>(parsed);
  std::int64_t lastTime = 0;
  int lastLine = 0;
  for (const vorlix::ScriptEvent& e : script.events) {
    if (e.timeMs < lastTime || e.line <= lastLine || e.line > lines) {
      std::abort();
    }
    lastTime = e.timeMs;
    lastLine = e.line;
    switch (e.action) {
      case vorlix::ScriptEvent::Action::Keys:  // "text" with nothing after it presses no key
        break;
      case vorlix::ScriptEvent::Action::Png:
      case vorlix::ScriptEvent::Action::Json:
        if (e.path.empty()) {
          std::abort();
        }
        break;
      case vorlix::ScriptEvent::Action::End:
        break;
    }
  }
  return 0;
}
