// The floor: the least an SDL2 program can do and still be a game on the desktop. It opens a
// window, shows a 320 x 200 picture scaled to it and changes a few pixels of the picture 18.2
// times a second, with or without a sound device open that plays silence. The desktop cost
// measures it beside the game, so that every figure of the game reads against what any SDL2
// program of the same size pays.
//
//   vorlix_floor [--window WxH] [--audio]
//
// The picture is the cyan of the game's title bar with a white square going round, so the
// desktop cost can see the first frame at the same place as the game's.

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr double kFrameMillis = 1000.0 / 18.2;

struct Options {
  int width = 1280;
  int height = 960;
  bool audio = false;
};

bool readOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--audio") {
      options.audio = true;
    } else if (arg == "--window" && i + 1 < argc &&
               std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2 &&
               options.width > 0 && options.height > 0) {
      continue;
    } else {
      std::fprintf(stderr, "usage: vorlix_floor [--window WxH] [--audio]\n");
      return false;
    }
  }
  return true;
}

// The sound card's buffers, silent.
void silence(void* /*unused*/, std::uint8_t* stream, int length) {
  std::memset(stream, 0, static_cast<std::size_t>(length));
}

void drawPicture(SDL_Surface* picture, int frame) {
  SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 0x00, 0xAA, 0xAA));
  const int step = frame % 64;
  SDL_Rect square{40 + step * 4, 100, 8, 8};
  SDL_FillRect(picture, &square, SDL_MapRGB(picture->format, 0xFF, 0xFF, 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!readOptions(argc, argv, options)) {
    return 2;
  }
  // The window's own pixels, as the game draws without a graphics card; otherwise SDL would
  // start OpenGL emulated on the processor to hold them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vorlix_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, 0);
  if (window == nullptr) {
    std::fprintf(stderr, "vorlix_floor: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_AudioDeviceID device = 0;
  int frame = 0;
  Uint64 nextFrame = SDL_GetPerformanceCounter();
  const double ticksPerMilli = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  for (bool running = true; running;) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= nextFrame) {
      drawPicture(picture, frame);
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (surface != nullptr) {
        SDL_BlitScaled(picture, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window);
      }
      if (frame == 0 && options.audio && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &silence;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device != 0) {
          SDL_PauseAudioDevice(device, 0);
        }
      }
      ++frame;
      nextFrame += static_cast<Uint64>(kFrameMillis * ticksPerMilli);
      continue;
    }
    const int wait = static_cast<int>(static_cast<double>(nextFrame - now) / ticksPerMilli) + 1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait) != 0) {
      do {
        running = running && event.type != SDL_QUIT;
      } while (SDL_PollEvent(&event) != 0);
    }
  }
  if (device != 0) {
    SDL_CloseAudioDevice(device);
  }
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
