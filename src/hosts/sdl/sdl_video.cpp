/*
 * Opens the window and draws the game's picture into it in one of two ways, chosen once at the
 * start: through an SDL renderer with textures, or scaled by the processor straight into the
 * window's surface. SdlVideo::present() takes the screen into picture_, decides between a whole
 * drawing and the changed spans, and passes the RGB rows with the notices to the presenter in use.
 * redraw_, missed_ and shownDimmed_ carry the reasons for a whole drawing from one call to the
 * next. The renderer's side keeps its textures between pictures, and pictureStale_ says when they
 * must be filled again.
 */
#include "hosts/sdl/sdl_video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/realtime/pause.h"
#include "hosts/window/options.h"

namespace vorlix {

namespace {

// True when the pictures are drawn by the processor: SDL's own renderer, or OpenGL emulated
// in software (a virtual display, a machine without a graphics driver).
bool renderedByProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // A renderer that cannot be asked counts as the slow kind.
  if (SDL_GetRendererInfo(renderer, &info) != 0) {
    return true;
  }
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    return true;
  }
  // The prefix covers SDL's "opengl", "opengles" and "opengles2" renderers alike.
  if (std::string_view(info.name).starts_with("opengl")) {
    using GetString = const unsigned char* (*)(unsigned int);
    // Fetched through SDL, so the program need not link to OpenGL. The call needs a current
    // context, which the renderer just created has set up.
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name != nullptr) {
      const std::string_view renderer(reinterpret_cast<const char*>(name));
      for (const std::string_view soft :
           {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        // A part of the name is enough, because drivers add more text around it, as in "llvmpipe
        // (LLVM ...)".
        if (renderer.find(soft) != std::string_view::npos) {
          return true;
        }
      }
    }
  }
  return false;
}

// False when this machine plainly has no graphics card to draw with: no render node of the
// kernel's graphics drivers and no NVIDIA device. OpenGL there is emulated on the processor.
bool graphicsDeviceMayExist() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) {
    return true;
  }
  // With the error code given, a missing /dev/dri yields an empty iteration instead of an
  // exception, and the answer is then false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) {
      return true;
    }
  }
  return false;
}

// The window's pixels are in the scaler's own format: 0x00RRGGBB, four bytes each.
bool scalerFormat(const SDL_Surface* surface) {
  // The pitch must divide by four because the scaler steps from row to row in whole pixels, pitch
  // / 4 at a time.
  return surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0;
}

// Converts the rectangles `rects` of the scaled picture in `frame` into `surface` at `place`.
void convertRects(SDL_Surface* surface, const PixelRect& place,
                  const std::vector<std::uint32_t>& frame, const std::vector<PixelRect>& rects) {
  for (const PixelRect& rect : rects) {
    // The rectangles count from the picture's corner, the surface from the window's: with place.x
    // 160, a rectangle at x 10 starts at pixel 170 of the window's row. The source needs no such
    // shift, as its rows are place.w pixels long.
    auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(place.y + rect.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(place.x + rect.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888,
                      &frame[static_cast<std::size_t>(rect.y) * static_cast<std::size_t>(place.w) +
                             static_cast<std::size_t>(rect.x)],
                      place.w * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
                      target, surface->pitch);
  }
}

}  // namespace

// ---------------------------------------------------------------- the window

SdlVideo::SdlVideo(const VideoChoices& choices) {
  // The window comes first, since the renderer or the surface is made on it.
  openWindow(choices);
  choosePresenter(choices.wholePixels);
}

SdlVideo::~SdlVideo() {
  renderer_.reset();  // the textures and the renderer go before their window
  // The window's surface belongs to SDL and goes with the window, so nothing else is freed for the
  // other presenter.
  SDL_DestroyWindow(window_);
}

void SdlVideo::openWindow(const VideoChoices& choices) {
  // These numbers stand in when SDL cannot tell the display's bounds. The usable area likewise
  // falls back to the whole display.
  SDL_Rect screen{0, 0, 1280, 960};
  SDL_GetDisplayBounds(0, &screen);
  SDL_Rect usable = screen;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    usable = screen;
  }
  // The frame is not known before the window is up; fitIntoFrame() corrects for it.
  WindowSize size =
      choices.window.value_or(defaultWindowSize(usable.w, usable.h, screen.h, FrameExtents{}));
  if (choices.window) {
    if (const std::optional<WindowSize> fitted = fitWindowToScreen(size, usable.w, usable.h)) {
      std::fprintf(stderr, "vorlix: a window of %dx%d does not fit the screen: it opens at %dx%d\n",
                   size.width, size.height, fitted->width, fitted->height);
      size = *fitted;
    }
  }
  // The size outside full screen, kept up to date from here on: toggleFullscreen() returns to it
  // and sizeChanged() compares with it.
  windowedWidth_ = size.width;
  windowedHeight_ = size.height;
  window_ = SDL_CreateWindow("VORLIX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             windowedWidth_, windowedHeight_,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    throw WindowError(SDL_GetError());
  }
  SDL_SetWindowMinimumSize(window_, kSmallestWindow.width, kSmallestWindow.height);
  SDL_ShowWindow(window_);
  // A size the player chose stays as it is; only the default one is corrected for the frame. Full
  // screen comes after that, so that the corrected size is the one to return to.
  if (!choices.window) {
    fitIntoFrame();
  }
  if (choices.fullscreen) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

void SdlVideo::fitIntoFrame() {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect screen{0, 0, windowedWidth_, windowedHeight_};
  SDL_GetDisplayBounds(display, &screen);
  SDL_Rect usable = screen;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
    usable = screen;
  }
  const WindowSize opened{windowedWidth_, windowedHeight_};
  // With room for a tall title bar to spare there is nothing to correct and nothing to wait for.
  // (Side borders are not waited for: a screen exactly a multiple of 320 wide would otherwise
  // wait on every start, and they cost the picture nothing.)
  constexpr FrameExtents kLargeFrame{0, 0, 48, 0};
  // If a title bar of 48 pixels would still leave the same default size, a lower one changes
  // nothing either, and the wait below is spared.
  if (defaultWindowSize(usable.w, usable.h, screen.h, kLargeFrame) == opened) {
    return;
  }
  // The window manager tells its frame a moment after the window is shown; without one (or
  // on a system that never tells) the window keeps its size.
  constexpr Uint32 kLongestWaitMs = 500;
  const Uint32 start = SDL_GetTicks();
  FrameExtents frame;
  for (;;) {
    // Lets the window manager's answer reach SDL during the wait. The events stay in the queue for
    // the later regular look.
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
        0) {
      return;
    }
    if (frame.top != 0 || frame.left != 0 || frame.bottom != 0 || frame.right != 0) {
      break;
    }
    // The unsigned difference stays right even when the tick counter wraps round to zero between
    // the two readings.
    if (SDL_GetTicks() - start >= kLongestWaitMs) {
      return;
    }
    SDL_Delay(10);
  }
  const WindowSize size = defaultWindowSize(usable.w, usable.h, screen.h, frame);
  if (size == opened) {
    return;
  }
  // Noted before SDL is told, so that the size event this causes finds the size already known and
  // sizeChanged() does not report it as new.
  windowedWidth_ = size.width;
  windowedHeight_ = size.height;
  // In the centring below, a usable width of 1920 from x 0, a window of 1280 and side borders of 4
  // give 4 + (1920 - 1280 - 8) / 2 = 320 for the window's inside.
  SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  // Centred in the usable area, frame and all (SDL places the window's inside).
  SDL_SetWindowPosition(
      window_, usable.x + frame.left + (usable.w - windowedWidth_ - frame.left - frame.right) / 2,
      usable.y + frame.top + (usable.h - windowedHeight_ - frame.top - frame.bottom) / 2);
}

void SdlVideo::setTitle(const std::string& title) {
  // An unchanged title is not sent to the window again, so callers may set it as often as they
  // like.
  if (title != SDL_GetWindowTitle(window_)) {
    SDL_SetWindowTitle(window_, title.c_str());
  }
}

void SdlVideo::choosePresenter(bool wholePixels) {
  const bool x11 = std::string_view(SDL_GetCurrentVideoDriver()) == "x11";
  // On X11 without a graphics device no renderer is even tried. On X11 with one, the renderer is
  // kept only if it does not draw on the processor. On other systems it is kept either way, and
  // processorScaling tells it to scale the picture itself.
  if (!x11 || graphicsDeviceMayExist()) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The second try makes no demands, so that a renderer without acceleration or vsync will do
    // too.
    if (renderer == nullptr) {
      renderer = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer == nullptr) {
      failOpening();
    }
    const bool processorScaling = renderedByProcessor(renderer);
    if (!processorScaling || !x11) {
      renderer_.emplace(renderer, processorScaling, wholePixels);
      return;
    }
    // SDL does not allow a renderer and a window surface on the same window, so this one goes
    // before the surface is asked for.
    SDL_DestroyRenderer(renderer);
  }
  // Without a graphics card the processor paints every pixel either way, and an emulated
  // card costs many times what the picture needs. It is scaled here and goes straight into
  // the window's pixels, only the rows that changed, and from there to X.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The first call creates the surface, and that is when SDL reads the hint above. It also shows
  // at the start, not at the first picture, whether the window can give its pixels.
  if (SDL_GetWindowSurface(window_) == nullptr) {
    failOpening();
  }
  surface_.emplace(window_, wholePixels);
}

void SdlVideo::failOpening() {
  // Copied first, because destroying the window may change SDL's error text. The window is
  // destroyed by hand since the constructor is left by an exception, and then the destructor does
  // not run.
  const std::string reason = SDL_GetError();
  SDL_DestroyWindow(window_);
  throw WindowError(reason);
}

bool SdlVideo::toggleFullscreen() {
  const bool leaving = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (leaving) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  } else {
    // The size is read before the switch; afterwards SDL would give that of the full screen.
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  redraw_ = true;
  return !leaving;
}

void SdlVideo::sizeChanged(int width, int height) {
  // A full-screen size must not replace the one to return to, and a size already noted, such as
  // fitIntoFrame()'s own, is no news.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) !=
          0 ||
      (width == windowedWidth_ && height == windowedHeight_)) {
    return;
  }
  windowedWidth_ = width;
  windowedHeight_ = height;
  newSize_ = WindowSize{width, height};
}

void SdlVideo::renderDeviceReset() {
  // The surface presenter has no textures to lose; for it the redraw alone is enough.
  if (renderer_) {
    renderer_->texturesLost();
  }
  redraw_ = true;
}

void SdlVideo::renderTargetsReset() {
  if (renderer_) {
    renderer_->pictureChanged();
  }
  redraw_ = true;
}

// ---------------------------------------------------------------- the picture

const std::vector<std::uint8_t>& SdlVideo::shownRgb(bool whole) {
  const std::vector<std::uint8_t>& rgb = picture_.rgb();
  if (!dimmed_) {
    return rgb;
  }
  // The buffer keeps its dimmed rows between calls, so a partial call dims just the changed spans
  // over them. That holds because present() asks for the whole picture whenever dimming starts or
  // ends.
  dimmedRgb_.resize(rgb.size());
  const auto rowBytes = static_cast<std::size_t>(picture_.width()) * 3;
  for (std::size_t y = 0; y < Screen::kHeight; ++y) {
    const RowSpan span = whole ? RowSpan{0, picture_.width()} : picture_.changes()[y];
    if (!span.empty()) {
      // Three bytes a pixel: at a width of 320, a span from 10 to 14 starts 30 bytes into its row
      // of 960 and is 12 bytes long.
      const std::size_t at = y * rowBytes + static_cast<std::size_t>(span.left) * 3;
      const auto count = static_cast<std::size_t>(span.right - span.left) * 3;
      dimPicture(std::span(rgb).subspan(at, count), std::span(dimmedRgb_).subspan(at, count));
    }
  }
  return dimmedRgb_;
}

bool SdlVideo::present(const Screen* screen, const std::optional<CursorMark>& cursor) {
  const bool asked = redraw_;
  // Cleared at once, so that a request made after this point counts for the next call.
  redraw_ = false;
  bool changed = false;
  // Without a screen the last picture taken can still be drawn again; if there has been none,
  // there is nothing to show.
  if (screen != nullptr) {
    changed = picture_.update(*screen, cursor);
  } else if (!picture_.taken()) {
    return false;
  }
  if (!changed && !asked) {
    return false;
  }
  // A window nobody can see is not drawn (some drivers would hold the game at the swap).
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
    // The changes of this picture are not reported again by the next update, so the next visible
    // drawing has to be a whole one. The result is true although nothing was drawn.
    missed_ = true;
    return true;
  }
  // Drawn whole when the window asks, after a picture held back, at a new width, and when the
  // picture is dimmed or lit again; else only what changed.
  const bool whole = asked || missed_ || picture_.whole() || dimmed_ != shownDimmed_;
  missed_ = false;
  shownDimmed_ = dimmed_;
  const std::vector<std::uint8_t>& rgb = shownRgb(whole);
  // A null list tells the presenters to draw everything.
  const std::vector<RowSpan>* changes = whole ? nullptr : &picture_.changes();
  if (renderer_) {
    if (changed || whole) {
      renderer_->pictureChanged();
    }
    renderer_->present(rgb, picture_.width(), changes, notices_);
  } else {
    surface_->present(rgb, picture_.width(), changes, notices_);
  }
  return true;
}

// ---------------------------------------------------------------- straight into the window

void SurfacePresenter::present(const std::vector<std::uint8_t>& rgb, int width,
                               const std::vector<RowSpan>* changes,
                               const std::vector<std::string>& notices) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after every resize
  if (surface == nullptr) {
    throw RuntimeError(SDL_GetError());
  }
  const PictureLayout layout =
      layoutPicture(surface->w, surface->h, width, Screen::kHeight, 8192, wholePixels_);
  const PixelRect& place = layout.place;
  if (place.w <= 0 || place.h <= 0) {
    return;
  }
  // The changed spans suffice only if the rest of the picture already stands in this same surface
  // at this same place. A new surface or a moved picture is therefore drawn whole.
  const bool whole = changes == nullptr || surface != frameSurface_ || !(place == framePlace_);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    throw RuntimeError(SDL_GetError());
  }
  if (whole) {
    // Black around the picture; the picture itself is drawn over whole.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // Top and bottom take the full width, the sides only the picture's height, so no strip
    // overlaps another. A picture of 1280x960 at (60, 20) in a window of 1400x1000 gets strips 20
    // high above and below and 60 wide at each side.
    const SDL_Rect borders[] = {
        {0, 0, surface->w, place.y},
        {0, place.y + place.h, surface->w, surface->h - place.y - place.h},
        {0, place.y, place.x, place.h},
        {place.x + place.w, place.y, surface->w - place.x - place.w, place.h}};
    for (const SDL_Rect& border : borders) {
      if (border.w > 0 && border.h > 0) {
        SDL_FillRect(surface, &border, black);
      }
    }
  }
  std::vector<PixelRect> rects;
  if (scalerFormat(surface)) {
    // Scaled straight into the window's pixels: no frame of our own, no copy.
    frame_ = {};
    // The picture's top left corner in the window: the rows are stepped in bytes by the pitch,
    // then x in pixels of four bytes.
    auto* target =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                         static_cast<std::ptrdiff_t>(place.y) * surface->pitch) +
        place.x;
    rects = scaler_.scaleChanged(rgb.data(), width, Screen::kHeight, layout.scaleX, layout.scaleY,
                                 target, place.w, place.h, surface->pitch / 4,
                                 whole ? nullptr : changes);
  } else {
    // For other pixel formats the scaler fills this frame, whose rows are place.w pixels without a
    // gap, and just the rectangles it reports are converted into the window.
    frame_.resize(static_cast<std::size_t>(place.w) * static_cast<std::size_t>(place.h));
    rects =
        scaler_.scaleChanged(rgb.data(), width, Screen::kHeight, layout.scaleX, layout.scaleY,
                             frame_.data(), place.w, place.h, place.w, whole ? nullptr : changes);
    convertRects(surface, place, frame_, rects);
  }
  // The notices go over whatever of the picture was drawn again beneath them.
  const std::optional<NoticeBox> box = noticeBox(notices, place, surface->w, surface->h);
  if (box) {
    if (scalerFormat(surface)) {
      drawNoticeBox(*box, static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4,
                    surface->w, surface->h);
    } else {
      const PixelRect& at = box->place;
      // Cut off at the window's right and bottom edges. The source's row length stays at.w all the
      // same, as the box's pixels are laid out for its full width.
      const int w = std::min(at.w, surface->w - at.x);
      const int h = std::min(at.h, surface->h - at.y);
      if (w > 0 && h > 0) {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, box->pixels.data(),
                          at.w * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
                          static_cast<std::uint8_t*>(surface->pixels) +
                              static_cast<std::ptrdiff_t>(at.y) * surface->pitch +
                              static_cast<std::ptrdiff_t>(at.x) * surface->format->BytesPerPixel,
                          surface->pitch);
      }
    }
  }
  // The surface has to be unlocked before SDL may copy it to the window below.
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  // What the next call compares with to decide whether the changes alone are enough.
  frameSurface_ = surface;
  framePlace_ = place;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect> update;
  update.reserve(rects.size());
  for (const PixelRect& rect : rects) {
    // From the picture's coordinates to the window's, which is what SDL expects here.
    update.push_back({place.x + rect.x, place.y + rect.y, rect.w, rect.h});
  }
  if (box && !update.empty()) {
    const PixelRect& at = box->place;
    update.push_back(
        {at.x, at.y, std::min(at.w, surface->w - at.x), std::min(at.h, surface->h - at.y)});
  }
  if (!update.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, update.data(), static_cast<int>(update.size()));
  }
}

// ---------------------------------------------------------------- with a renderer

RendererPresenter::~RendererPresenter() {
  // The textures go first: destroying the renderer frees those it still has, and they could not be
  // destroyed after it.
  texturesLost();
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::texturesLost() {
  if (noticeTexture_ != nullptr) {
    SDL_DestroyTexture(noticeTexture_);
  }
  // Every pointer is cleared and every note of its contents with it, so the next present() creates
  // the textures afresh and uploads all rows.
  noticeTexture_ = nullptr;
  noticesDrawn_.clear();
  if (sharpTexture_ != nullptr) {
    SDL_DestroyTexture(sharpTexture_);
  }
  if (screenTexture_ != nullptr) {
    SDL_DestroyTexture(screenTexture_);
  }
  sharpTexture_ = nullptr;
  screenTexture_ = nullptr;
  screenTextureHolds_ = false;
  pictureStale_ = true;
}

void RendererPresenter::present(const std::vector<std::uint8_t>& rgb, int width,
                                const std::vector<RowSpan>* changes,
                                const std::vector<std::string>& notices) {
  const int height = Screen::kHeight;
  int drawableWidth = 0;
  int drawableHeight = 0;
  // The size in real pixels, which on a high-density display is larger than the window's own size.
  SDL_GetRendererOutputSize(renderer_, &drawableWidth, &drawableHeight);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // A renderer may give 0 for a limit it does not state; 8192 is assumed then. The smaller of the
  // two limits holds for both directions.
  const int largest = std::min(info.max_texture_width > 0 ? info.max_texture_width : 8192,
                               info.max_texture_height > 0 ? info.max_texture_height : 8192);
  const PictureLayout layout =
      layoutPicture(drawableWidth, drawableHeight, width, height, largest, wholePixels_);

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // What the back buffer holds after a present is undefined, so each frame is built from black
  // again, even when the textures have not changed.
  SDL_RenderClear(renderer_);
  if (layout.place.w > 0 && layout.place.h > 0) {
    const SDL_Rect place{layout.place.x, layout.place.y, layout.place.w, layout.place.h};
    SDL_Texture* picture = processorScaling_ ? scaledOnProcessor(rgb, width, layout)
                                             : scaledOnGraphicsCard(rgb, width, changes, layout);
    if (picture != nullptr) {
      SDL_RenderCopy(renderer_, picture, nullptr, &place);
    }
    drawNotices(notices, layout.place, drawableWidth, drawableHeight);
  }
  SDL_RenderPresent(renderer_);
}

void RendererPresenter::drawNotices(const std::vector<std::string>& notices, const PixelRect& place,
                                    int width, int height) {
  const std::optional<NoticeBox> box = noticeBox(notices, place, width, height);
  if (!box) {
    return;
  }
  // The texture is made anew only when the words or the box's place and size differ from those
  // drawn last; otherwise it is just copied again.
  if (noticeTexture_ == nullptr || notices != noticesDrawn_ || !(box->place == noticePlace_)) {
    if (noticeTexture_ != nullptr) {
      SDL_DestroyTexture(noticeTexture_);
    }
    noticeTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                       box->place.w, box->place.h);
    // The notice is left out of this frame, and the null pointer makes the next one try again.
    if (noticeTexture_ == nullptr) {
      return;
    }
    SDL_UpdateTexture(noticeTexture_, nullptr, box->pixels.data(),
                      box->place.w * static_cast<int>(sizeof(std::uint32_t)));
    noticesDrawn_ = notices;
    noticePlace_ = box->place;
  }
  const SDL_Rect at{box->place.x, box->place.y, box->place.w, box->place.h};
  SDL_RenderCopy(renderer_, noticeTexture_, nullptr, &at);
}

SDL_Texture* RendererPresenter::scaledOnGraphicsCard(const std::vector<std::uint8_t>& rgb,
                                                     int width, const std::vector<RowSpan>* changes,
                                                     const PictureLayout& layout) {
  // Scaling goes in two steps: the screen's texture is enlarged by whole factors without
  // smoothing, then that sharp texture is fitted smoothly into its place. A width of 320 with
  // scaleX 4 gives a sharp texture 1280 wide.
  updateScreenTexture(rgb, width, changes);
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) {
    pictureStale_ = false;
    return screenTexture_;  // nearest all the way: still whole, if not as even
  }
  const int sharpWidth = width * layout.scaleX;
  const int sharpHeight = Screen::kHeight * layout.scaleY;
  if (sharpTexture_ == nullptr || sharpWidth != sharpWidth_ || sharpHeight != sharpHeight_) {
    if (sharpTexture_ != nullptr) {
      SDL_DestroyTexture(sharpTexture_);
    }
    sharpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      sharpWidth, sharpHeight);
    if (sharpTexture_ == nullptr) {
      pictureStale_ = false;
      return screenTexture_;
    }
    SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
    sharpWidth_ = sharpWidth;
    sharpHeight_ = sharpHeight;
    // A new texture holds nothing, so it has to be painted even if the game's picture is the same.
    pictureStale_ = true;
  }
  if (pictureStale_) {
    SDL_SetRenderTarget(renderer_, sharpTexture_);
    SDL_RenderCopy(renderer_, screenTexture_, nullptr, nullptr);
    // Back to the window; without this the copy in present() would be drawn into the texture
    // instead.
    SDL_SetRenderTarget(renderer_, nullptr);
    pictureStale_ = false;
  }
  return sharpTexture_;
}

void RendererPresenter::updateScreenTexture(const std::vector<std::uint8_t>& rgb, int width,
                                            const std::vector<RowSpan>* changes) {
  // The texture is as wide as the picture, so a change of width needs a new one.
  if (screenTexture_ == nullptr || screenTextureWidth_ != width) {
    if (screenTexture_ != nullptr) {
      SDL_DestroyTexture(screenTexture_);
    }
    screenTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                       SDL_TEXTUREACCESS_STREAMING, width, Screen::kHeight);
    if (screenTexture_ == nullptr) {
      throw RuntimeError(SDL_GetError());
    }
    SDL_SetTextureScaleMode(screenTexture_, SDL_ScaleModeNearest);
    screenTextureWidth_ = width;
    screenTextureHolds_ = false;
    pictureStale_ = true;
  }
  if (!pictureStale_) {
    return;
  }
  // The rows from the first that changed to the last; all of them for a texture that holds
  // nothing yet.
  int first = 0;
  int end = Screen::kHeight;
  if (screenTextureHolds_ && changes != nullptr) {
    // Starts as an empty range turned round, so that with no changed row first stays above end and
    // nothing is uploaded. Changes in rows 12 and 40 give first 12 and end 41: one upload of 29
    // rows, those between included.
    first = Screen::kHeight;
    end = 0;
    for (int y = 0; y < Screen::kHeight; ++y) {
      if (!(*changes)[static_cast<std::size_t>(y)].empty()) {
        first = std::min(first, y);
        end = y + 1;
      }
    }
  }
  if (first < end) {
    const SDL_Rect rows{0, first, width, end - first};
    SDL_UpdateTexture(screenTexture_, &rows,
                      &rgb[static_cast<std::size_t>(first) * static_cast<std::size_t>(width) * 3],
                      width * 3);
  }
  screenTextureHolds_ = true;
}

SDL_Texture* RendererPresenter::scaledOnProcessor(const std::vector<std::uint8_t>& rgb, int width,
                                                  const PictureLayout& layout) {
  const int w = layout.place.w;
  const int h = layout.place.h;
  // Here sharpTexture_ has the final size on the window, so the renderer copies it without scaling
  // it again.
  if (sharpTexture_ == nullptr || w != sharpWidth_ || h != sharpHeight_) {
    if (sharpTexture_ != nullptr) {
      SDL_DestroyTexture(sharpTexture_);
    }
    sharpTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (sharpTexture_ == nullptr) {
      throw RuntimeError(SDL_GetError());
    }
    sharpWidth_ = w;
    sharpHeight_ = h;
    pictureStale_ = true;
  }
  if (pictureStale_) {
    void* pixels = nullptr;
    int pitch = 0;
    // The memory of a locked streaming texture is for writing and need not hold the earlier
    // picture, so the whole picture is scaled and no list of changes is taken. SDL gives the pitch
    // in bytes, the scaler wants it in pixels.
    if (SDL_LockTexture(sharpTexture_, nullptr, &pixels, &pitch) == 0) {
      scaler_.scale(rgb.data(), width, Screen::kHeight, layout.scaleX, layout.scaleY,
                    static_cast<std::uint32_t*>(pixels), w, h,
                    pitch / static_cast<int>(sizeof(std::uint32_t)));
      SDL_UnlockTexture(sharpTexture_);
    }
    pictureStale_ = false;
  }
  return sharpTexture_;
}

}  // namespace vorlix
