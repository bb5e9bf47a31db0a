// The whole program on the headless backend with any keys at any times: the sign-in, the menu,
// the instructions and play, from a start level and a model byte the input chooses. No crash,
// no hang, and no service error: a run-time error such as "Illegal function call" is a fault
// of the game, which keeps every call of a service in range.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/game.h"
#include "hosts/headless/headless_host.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

const std::string& scratch() {
  static const vorlix::ScratchDirectory dir("vorlix-fuzz-keys");
  if (dir.path().empty()) {
    std::abort();
  }
  return dir.path();
}

// The keys a player can press, the ones the game knows first.
vorlix::Key keyFrom(std::uint8_t b) {
  static constexpr std::array<vorlix::Key, 16> kKeys = {{
      {0, vorlix::scan::kUp},
      {0, vorlix::scan::kDown},
      {0, vorlix::scan::kLeft},
      {0, vorlix::scan::kRight},
      {' ', 0},
      {'\r', 0},
      {'P', 0},
      {'Q', 0},
      {'N', 0},
      {'I', 0},
      {'8', 0},
      {'4', 0},
      {'2', 0},
      {'6', 0},
      {0, vorlix::scan::kF1},
      {0, vorlix::scan::kHome},
  }};
  if (b < 0xC0) {
    return kKeys[b % kKeys.size()];
  }
  return vorlix::Key{static_cast<char>(b - 0xC0 + 0x20), 0};  // blank, digits, capitals, signs
}

constexpr std::int64_t kLongestRunMicros = 20LL * 60 * 1000000;  // twenty virtual minutes
// The run ends this long after its last key: time for the game to answer that key (a board
// cleared, a man lost and his pause, a save), but not for a whole game played on by itself,
// which every input would otherwise cost.
constexpr std::int64_t kAfterLastKeyMicros = 10LL * 1000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  std::error_code ignored;
  fs::remove(scratch() + "/VORLIX.HS", ignored);

  vorlix::HeadlessHost::Options options;
  options.startSecondOfDay = 12 * 3600 + data[0] % 60;
  vorlix::HeadlessHost host(options);
  vorlix::Platform platform(host, scratch());
  platform.setModelByte(data[1] % 2 == 0 ? 0xFC : 0xFF);
  vorlix::Game g(platform);
  // Mostly the levels a player meets, now and then the highest the runner accepts.
  g.aids.startLevel =
      static_cast<vorlix::i16>(data[2] < 200 ? 1 + data[2] % 40 : 32767 - (data[2] - 200));

  // Pairs of bytes: a pause before the key (in steps of 20 ms) and the key.
  std::int64_t at = 0;
  for (std::size_t i = 3; i + 1 < size; i += 2) {
    at += static_cast<std::int64_t>(data[i]) * 20000;
    host.scheduleKeys(at, {keyFrom(data[i + 1])});
  }
  host.scheduleAction(std::min(at + kAfterLastKeyMicros, kLongestRunMicros),
                      [] { throw vorlix::ScriptEnded{}; });
  try {
    vorlix::runProgram(g);
  } catch (const vorlix::ScriptEnded&) {
  } catch (const vorlix::ProgramEnd&) {
  } catch (const vorlix::RuntimeError& e) {
    std::fprintf(stderr, "service error: %s\n", e.what());
    std::abort();
  }
  return 0;
}
