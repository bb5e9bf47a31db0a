// The title banner rising up the empty graphics screen before every game.

#include <cstdint>

#include "flow/game.h"

namespace vorlix {

namespace {

constexpr int kBannerX = 84;  // 152 pixels wide, centred on the 320-pixel screen
constexpr int kRiseStep = 5;
// How long the banner stands at each of its places: 37 places make a rise of about a second.
constexpr std::int64_t kBannerHoldMicros = 25000;

}  // namespace

void animateBanner(Game& g) {
  Platform& p = g.platform;
  p.setScreenMode(Screen::kGraphicsMode, 1);
  p.clearScreen();
  const SpriteImage& banner = g.presentation.bannerImage;
  for (int y = g.constants.fieldBottom - 10; y >= 0; y -= kRiseStep) {
    p.putImageXor(kBannerX, y, banner);
    emptyCount(100);
    p.delay(kBannerHoldMicros);
    p.putImageXor(kBannerX, y, banner);
  }
}

}  // namespace vorlix
