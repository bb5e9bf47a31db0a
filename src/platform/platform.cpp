// Keyboard, clock, random numbers and the end of the program.

#include "platform/platform.h"

#include <cstdio>
#include <string>

namespace vorlix {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr int kSecondsPerDay = 24 * 3600;

std::string keyText(const Key& key) {
  if (key.extended()) {
    return std::string{'\0', static_cast<char>(key.scan)};
  }
  return std::string(1, key.ch);
}

}  // namespace

// ---------------------------------------------------------------- keyboard

std::string Platform::readKeyNoWait() {
  host_.pollInput(keyboard_);
  const std::optional<Key> key = keyboard_.pop();
  return key ? keyText(*key) : std::string{};
}

std::string Platform::readKeyWait() {
  for (;;) {
    host_.pollInput(keyboard_);
    if (const std::optional<Key> key = keyboard_.pop()) {
      // The whole extended key is taken; the caller sees only its zero character.
      return key->extended() ? std::string(1, '\0') : std::string(1, key->ch);
    }
    host_.waitUntil(WaitReason::Key, -1, keyboard_);
  }
}

std::string Platform::inputLine(std::string_view prompt) {
  screen_.printText(prompt, false);
  // Waiting from the prompt until the line is taken, however the wait ends.
  struct Waiting {
    bool& flag;
    explicit Waiting(bool& f) : flag(f) { flag = true; }
    ~Waiting() { flag = false; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
  } waiting(lineInputWaiting_);
  std::string line;
  for (;;) {
    const std::string key = readKeyWait();
    const auto c = static_cast<unsigned char>(key[0]);
    if (c == 13) {
      return line;
    }
    if (c == 8) {
      if (line.empty()) {
        continue;
      }
      line.pop_back();
      // Step back over the echo, blank it and stay there.
      int row = screen_.cursorRow();
      int column = screen_.cursorColumn() - 1;
      if (column < 1) {
        // The bottom row wraps onto itself; any other row went on to the row below it.
        if (row != Screen::kRows) {
          if (row <= 1) {
            continue;
          }
          --row;
        }
        column = screen_.textColumns();
      }
      screen_.locate(row, column);
      screen_.printText(" ", false);
      screen_.locate(row, column);
    } else if (c >= 32 && c <= 126) {
      line.push_back(static_cast<char>(c));
      screen_.printText(key, false);
    }
  }
}

// ---------------------------------------------------------------- clock

std::string Platform::timeOfDayText() {
  const std::int64_t seconds =
      (host_.startSecondOfDay() + host_.nowMicros() / kMicrosPerSecond) % kSecondsPerDay;
  const int s = static_cast<int>(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void Platform::idle(WaitReason why) {
  if (why == WaitReason::Key) {
    host_.waitUntil(WaitReason::Key, -1, keyboard_);
    return;
  }
  // Until the seconds reading may have changed: the start of the next whole second.
  const std::int64_t now = host_.nowMicros();
  host_.waitUntil(why, (now / kMicrosPerSecond + 1) * kMicrosPerSecond, keyboard_);
}

void Platform::delay(std::int64_t micros) {
  const std::int64_t until = host_.nowMicros() + micros;
  while (host_.nowMicros() < until) {
    host_.waitUntil(WaitReason::Clock, until, keyboard_);
  }
}

// ---------------------------------------------------------------- random numbers

// A 24-bit linear congruential generator (full period: the increment is odd and the
// multiplier is 1 modulo 4). A number is the state over 2^24, so it is always below 1.
namespace {
constexpr std::uint32_t kRandomMask = 0xFFFFFF;
constexpr std::uint32_t kRandomMultiplier = 214013;
constexpr std::uint32_t kRandomIncrement = 2531011 & kRandomMask;
}  // namespace

void Platform::randomize(int seed) {
  const auto s = static_cast<std::uint32_t>(seed) & 0xFFFF;
  randomState_ = ((s << 8) ^ (s >> 8) ^ 0x5A3C96) & kRandomMask;
}

float Platform::randomNumber() {
  randomState_ = (randomState_ * kRandomMultiplier + kRandomIncrement) & kRandomMask;
  return static_cast<float>(randomState_) / 16777216.0f;
}

// ---------------------------------------------------------------- end

void Platform::endProgram() {
  try {
    closeFiles();
  } catch (const FileError&) {
    // The program ends all the same; a failed save has already left the old file in place.
  }
  throw ProgramEnd{};
}

}  // namespace vorlix
