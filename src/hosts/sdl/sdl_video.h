#pragma once

// The picture in a resizable window: the window, the choice of how the picture is scaled and
// drawn, the screen's picture as last shown, and what happens to the window (a new size,
// fullscreen, a graphics device that lost its textures).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosts/realtime/cursor.h"
#include "hosts/realtime/scaling.h"
#include "hosts/realtime/screen_picture.h"
#include "hosts/window/notice_overlay.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vorlix {

// The window could not be opened; the message is the system's reason.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The picture drawn with SDL's renderer. The graphics card blows the screen up by whole
// numbers and smooths it down to its place; where the renderer itself draws on the processor,
// the picture is scaled here and handed over finished.
class RendererPresenter {
 public:
  // Takes `renderer` over.
  RendererPresenter(SDL_Renderer* renderer, bool processorScaling, bool wholePixels)
      : renderer_(renderer), processorScaling_(processorScaling), wholePixels_(wholePixels) {}
  ~RendererPresenter();
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  // Draws the picture `rgb` of `width` x 200 pixels, centred, black around it, with `notices`
  // over it; `changes` (one span a screen row) names what differs from the picture before,
  // null: all of it.
  void present(const std::vector<std::uint8_t>& rgb, int width, const std::vector<RowSpan>* changes,
               const std::vector<std::string>& notices);
  // The picture changed, or the textures lost what they held.
  void pictureChanged() { pictureStale_ = true; }
  // Every texture is gone; they are made again at the next picture.
  void texturesLost();

 private:
  SDL_Texture* scaledOnGraphicsCard(const std::vector<std::uint8_t>& rgb, int width,
                                    const std::vector<RowSpan>* changes,
                                    const PictureLayout& layout);
  // Puts the picture into the screen texture, made anew when the screen's width changed; only
  // the rows that changed when the texture holds the rest.
  void updateScreenTexture(const std::vector<std::uint8_t>& rgb, int width,
                           const std::vector<RowSpan>* changes);
  SDL_Texture* scaledOnProcessor(const std::vector<std::uint8_t>& rgb, int width,
                                 const PictureLayout& layout);
  // Draws the notices' box over the picture at `place`.
  void drawNotices(const std::vector<std::string>& notices, const PixelRect& place, int width,
                   int height);

  SDL_Renderer* renderer_;
  bool processorScaling_;
  bool wholePixels_;
  SDL_Texture* screenTexture_ = nullptr;  // the screen at one texel a pixel
  SDL_Texture* sharpTexture_ = nullptr;   // blown up by whole numbers, hard edges (or, scaled
                                          // on the processor, the finished picture)
  SDL_Texture* noticeTexture_ = nullptr;  // the notices' box
  std::vector<std::string> noticesDrawn_;
  PixelRect noticePlace_;
  int screenTextureWidth_ = 0;
  bool screenTextureHolds_ = false;  // the screen texture holds the picture before
  int sharpWidth_ = 0;
  int sharpHeight_ = 0;
  bool pictureStale_ = true;  // the textures do not hold the picture yet
  SharpScaler scaler_;
};

// The picture scaled on the processor and written straight into the window's own pixels (or,
// where their format is not the scaler's, through a frame of its own), and only what changed
// handed on to the display.
class SurfacePresenter {
 public:
  SurfacePresenter(SDL_Window* window, bool wholePixels)
      : window_(window), wholePixels_(wholePixels) {}

  // Draws the picture `rgb` of `width` x 200 pixels into the window's own pixels, with
  // `notices` over it; `changes` names what differs from the picture drawn before (null: all
  // of it).
  void present(const std::vector<std::uint8_t>& rgb, int width, const std::vector<RowSpan>* changes,
               const std::vector<std::string>& notices);

 private:
  SDL_Window* window_;
  bool wholePixels_;
  SharpScaler scaler_;
  std::vector<std::uint32_t> frame_;  // the scaled picture, when the window's format is not its
  const void* frameSurface_ = nullptr;
  PixelRect framePlace_;
};

// How the window opens.
struct VideoChoices {
  bool fullscreen = false;
  std::optional<WindowSize> window;  // none: the largest multiple of 320 x 240 that fits
  bool wholePixels = false;          // integer-only scaling
};

class SdlVideo {
 public:
  explicit SdlVideo(const VideoChoices& choices);  // opens the window; WindowError when it cannot
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  SDL_Window* window() const { return window_; }

  // Takes the screen's picture (none: there is no screen, yet or any more: the last picture
  // taken stays) with the text cursor over it and shows it when the player would see a
  // difference, or when the window needs drawing again.
  // True when there was a picture for the player: shown, or held back from a window nobody can
  // see.
  bool present(const Screen* screen, const std::optional<CursorMark>& cursor);
  // True when the screen was drawn on or the cursor changed since the last picture, or the
  // window needs drawing.
  bool needsPresenting(const Screen& screen, const std::optional<CursorMark>& cursor) const {
    return redraw_ || picture_.outdated(screen, cursor);
  }
  // True when the window needs drawing again.
  bool redrawAsked() const { return redraw_; }

  // The window needs drawing again: it was uncovered, resized, shown or restored.
  void redraw() { redraw_ = true; }
  // Into fullscreen or out of it, back to the window's last size; true when now fullscreen.
  bool toggleFullscreen();
  // The window's size changed to `width` x `height`: in a window (not fullscreen), and not to
  // the size the program itself asked for, it is the player's new size, kept to be remembered.
  void sizeChanged(int width, int height);
  // The player's new size since the last call, if any.
  std::optional<WindowSize> takeNewSize() { return std::exchange(newSize_, std::nullopt); }
  void setTitle(const std::string& title);
  // The window's notices over the picture, one line each (none: the picture alone).
  void setNotices(const std::vector<std::string>& notices) {
    if (notices != notices_) {
      notices_ = notices;
      redraw_ = true;
    }
  }
  // The picture dimmed (the game is paused), or as it is.
  void setDimmed(bool dimmed) {
    if (dimmed != dimmed_) {
      dimmed_ = dimmed;
      redraw_ = true;
    }
  }
  // The graphics device was reset and every texture with it.
  void renderDeviceReset();
  // The render targets were reset and lost what they held.
  void renderTargetsReset();

 private:
  void openWindow(const VideoChoices& choices);
  // Gives a window that opens at its default size the largest size that fits with the window
  // manager's frame, which is known only once the window is up.
  void fitIntoFrame();
  // Draws with a renderer where the graphics card can scale, else straight into the window.
  void choosePresenter(bool wholePixels);
  // Closes the window and throws WindowError with the system's reason.
  [[noreturn]] void failOpening();
  // The picture as the window shows it: dimmed while paused, only where it changed.
  const std::vector<std::uint8_t>& shownRgb(bool whole);

  SDL_Window* window_ = nullptr;
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
  std::optional<WindowSize> newSize_;
  bool redraw_ = true;
  bool missed_ = false;  // a picture was held back from a window nobody could see
  bool dimmed_ = false;
  bool shownDimmed_ = false;
  ScreenPicture picture_;
  std::vector<std::uint8_t> dimmedRgb_;  // the picture dimmed, while paused
  std::vector<std::string> notices_;
  std::optional<RendererPresenter> renderer_;  // one of the two
  std::optional<SurfacePresenter> surface_;
};

}  // namespace vorlix
