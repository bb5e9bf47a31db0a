#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace vorlix {

SdlHost::Library::Library() {
  // Only drivers that show a window on a screen; SDL_VIDEODRIVER still names any other.
  // (Wayland only where a compositor is named: its library complains aloud otherwise.)
  SDL_SetHintWithPriority(
      SDL_HINT_VIDEODRIVER,
      SDL_getenv("WAYLAND_DISPLAY") != nullptr ? "x11,wayland,KMSDRM" : "x11,KMSDRM",
      SDL_HINT_DEFAULT);
  // The screen saver is held off from the first picture on (see afterFirstPicture), not while
  // SDL starts: on a desktop that asks its session bus, which takes a while.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL's video opens the X input method in the player's locale, which reads the locale's whole
  // compose table first (some ten milliseconds for a UTF-8 locale). The game takes nothing but
  // printable ASCII from the keyboard, which the C locale's table composes just as well, dead
  // keys included; so SDL starts in the C locale, and the player's is put back at once.
  const char* locale = std::getenv("LC_ALL");
  const std::optional<std::string> playersLocale =
      locale != nullptr ? std::optional<std::string>(locale) : std::nullopt;
  setenv("LC_ALL", "C", 1);
  // The signals that end the program are taken by a thread of ours (watchSignals), not by
  // SDL's handlers, which only wake the program when it next looks; they are held off in every
  // thread SDL starts.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&ending, signal);
  }
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (playersLocale) {
    setenv("LC_ALL", playersLocale->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  if (!started) {
    throw WindowError(SDL_GetError());
  }
  // Ctrl+C, a kill and a hang-up (the terminal the game was started from went away) close the
  // window: a thread of their own waits for them and tells the window as an event, which wakes
  // it however long it sleeps. Every other thread leaves them to that one.
  watchSignals();
}

void SdlHost::Library::watchSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&ending, signal);
  }
  std::thread([ending] {
    int signal = 0;
    while (sigwait(&ending, &signal) == 0) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }).detach();
}

SdlHost::Library::~Library() {
  SDL_Quit();
}

SdlHost::SdlHost(const WindowChoices& choices)
    : video_(VideoChoices{choices.fullscreen, choices.window, choices.integerScaling}),
      input_(video_, *this, choices.extraKeys),
      volume_(choices.volume, choices.mute),
      settingsFile_(choices.settingsFile),
      run_(std::make_unique<RealtimeRun>(clock_, kTickMicros)),
      startSecondOfDay_(clock_.startSecondOfDay()) {
  clock_.setChores(*this);
  // The icon, the sound card and the gamepads wait for the first picture (see present()): the
  // player sees the game sooner, and nothing sounds before it anyway.
}

void SdlHost::afterFirstPicture() {
  firstPictureShown_ = true;
  SDL_DisableScreenSaver();  // a game is watched, not typed at
  putIcon();
  input_.openGamepads();
  audio_.open();
}

SdlHost::~SdlHost() = default;

void SdlHost::record(std::unique_ptr<ReplayRecorder> recorder) {
  run_->record(std::move(recorder));
}

void SdlHost::watch(const Script& script, const RunnerOptions& options) {
  run_ = std::make_unique<RealtimeRun>(clock_, options.tickMs * 1000);
  run_->watch(script);
  startSecondOfDay_ = options.startSecondOfDay;
  watching_ = true;
  title_.replay = kReplayNotice;
  updateTitle();
}

void SdlHost::showEndOfReplay() {
  replayOver_ = true;
  title_.replay = kReplayEndNotice;
  updateTitle();
  video_.redraw();
  try {
    while (!closeAsked_) {
      clock_.idleUntil(-1);
    }
  } catch (const ProgramEnd&) {
  }
}

void SdlHost::setIcon(const std::vector<std::uint8_t>& rgba, int size) {
  icon_ = rgba;  // SDL wants to be able to write them
  iconSize_ = size;
  if (firstPictureShown_) {
    putIcon();
  }
}

void SdlHost::putIcon() {
  if (icon_.empty()) {
    return;
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_.data(), iconSize_, iconSize_, 32,
                                                         iconSize_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    SDL_SetWindowIcon(video_.window(), icon);
    SDL_FreeSurface(icon);
  }
  icon_.clear();
}

// ---------------------------------------------------------------- the title

void SdlHost::scoresSaved(std::string_view failure) {
  if (!failure.empty()) {
    std::cerr << scoresNotSavedLine(failure) << std::endl;
  }
  title_.scoresNotSaved = failure;
  if (!failure.empty()) {
    saveNotice_.show(std::string(failure), clock_.steadyMicros(), kSaveNoticeMicros);
  }
  updateTitle();
  run_->scoresSaved(failure);
}

// ---------------------------------------------------------------- input

void SdlHost::takeEvents() {
  // A look at the window just after the last one finds nothing new (the end of a tick follows
  // the sleep before it within the tick's own work), and each look is a round of calls to the
  // display.
  const std::int64_t now = clock_.steadyMicros();
  if (!lastLook_ || now - *lastLook_ >= kFreshLookMicros) {
    input_.pump(screen());
    lastLook_ = now;
  }
  rememberSize(false);
  followPause();
  std::optional<std::string> told;
  {
    const std::lock_guard lock(toldMutex_);
    told.swap(told_);
  }
  if (told) {
    notice_.show(std::move(*told), now, kToldMicros);
  }
  updateTitle();  // a notice goes when its moment is over
}

void SdlHost::tellLater(std::string notice) {
  {
    const std::lock_guard lock(toldMutex_);
    told_ = std::move(notice);
  }
  // Wakes the window if it sleeps at a prompt.
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

void SdlHost::key(const Key& key) {
  if (clock_.keyTakenByPause()) {
    followPause();  // the key that resumes is the window's
    return;
  }
  if (replayOver_) {
    closeAsked_ = true;
    return;
  }
  if (watching_) {
    if (key == Key{27, 0}) {
      throw ProgramEnd{};  // Esc: the player has seen enough
    }
    return;
  }
  run_->clock().keyPressed(key);
}

bool SdlHost::noKeyWaiting() const {
  return (keyboard_ == nullptr || keyboard_->empty()) && !run_->clock().hasPressedKeys();
}

void SdlHost::closed() {
  if (replayOver_) {
    closeAsked_ = true;
    return;
  }
  if (watching_) {
    throw ProgramEnd{};  // a replay watched is over at once
  }
  // A live run stops where its replay can say it stopped: the game runs on, unpaced, to the
  // next point where the clock moves on, and ends there.
  run_->stop();
}

void SdlHost::windowLeft() {
  const Screen* shown = screen();
  clock_.lostFocus(shown != nullptr && shown->mode() != Screen::kTextMode);
  followPause();
}

void SdlHost::followTimeline() {
  const std::int64_t steady = clock_.steadyMicros();
  audio_.followTimeline(steady - clock_.pause().wallMicros(steady) + run_->clock().origin(),
                        clock_.pause().paused());
}

void SdlHost::followPause() {
  const bool paused = clock_.pause().paused();
  followTimeline();
  video_.setDimmed(paused);
  if (paused != title_.paused) {
    title_.paused = paused;
    updateTitle();
  }
}

void SdlHost::pollInput(Keyboard& keyboard) {
  // Keys enter the game at the end of a tick or inside a wait, and the window's events are
  // taken there; a look at the keyboard during a tick looks at the window only when time has
  // passed since (the program did work that takes no game time, such as a save), so that keys
  // pressed meanwhile reach the game's next flush of the buffer.
  keyboard_ = &keyboard;
  takeEvents();
  run_->pollInput(keyboard);
  showIfAsked();
}

void SdlHost::showIfAsked() {
  if (video_.redrawAsked()) {
    present();
  }
}

// ---------------------------------------------------------------- time

void SdlHost::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  keyboard_ = &keyboard;
  takeEvents();
  showIfNeeded();
  // At a prompt the sound card may go after a long quiet stretch; in play it stays.
  audio_.setIdle(why == WaitReason::Key);
  run_->waitUntil(why, untilMicros, keyboard);
  audio_.setIdle(false);
  followTimeline();  // a late wait moved the timeline on
  showIfNeeded();
  updateTitle();
}

void SdlHost::endTick() {
  keyboard_ = platform_ != nullptr ? &platform_->keyboard() : nullptr;
  takeEvents();
  present();
  audio_.playing();
  run_->endTick(keyboard_);
  followTimeline();  // a late tick moved the timeline on
  updateTitle();
}

std::optional<std::int64_t> SdlHost::nextChange() const {
  const std::int64_t now = clock_.steadyMicros();
  // A notice going, the cursor blinking.
  std::optional<std::int64_t> next = notice_.endsAt(now);
  if (const std::optional<std::int64_t> save = saveNotice_.endsAt(now)) {
    next = next ? std::min(*next, *save) : *save;
  }
  if (platform_ != nullptr && platform_->lineInputWaiting()) {
    const std::int64_t blink = nextCursorBlink(now);
    next = next ? std::min(*next, blink) : blink;
  }
  return next;
}

// ---------------------------------------------------------------- the window's own keys

void SdlHost::shortcut(Shortcut which) {
  switch (which) {
    case Shortcut::Fullscreen:
      remember("fullscreen", onOff(video_.toggleFullscreen()));
      return;
    case Shortcut::Mute:
      volume_.toggleMute();
      break;
    case Shortcut::VolumeDown:
      volume_.softer();
      break;
    case Shortcut::VolumeUp:
      volume_.louder();
      break;
    case Shortcut::Pause:
      clock_.pauseKey();
      followPause();
      return;
    case Shortcut::None:
      return;
  }
  audio_.setVolume(volume_);
  notice_.show(volume_.notice(), clock_.steadyMicros());
  updateTitle();
  remember("mute", onOff(volume_.muted()));
  if (which != Shortcut::Mute) {
    remember("volume", std::to_string(volume_.percent()));
  }
}

void SdlHost::finish() {
  run_->finish();
  rememberSize(true);
}

void SdlHost::rememberSize(bool now) {
  const std::int64_t steady = clock_.steadyMicros();
  if (const std::optional<WindowSize> size = video_.takeNewSize()) {
    sizeToRemember_ = size;
    sizeChangedAt_ = steady;
  }
  if (sizeToRemember_ && (now || steady - sizeChangedAt_ >= kSizeStandsMicros)) {
    remember("window", std::to_string(sizeToRemember_->width) + "x" +
                           std::to_string(sizeToRemember_->height));
    sizeToRemember_.reset();
  }
}

void SdlHost::remember(std::string_view key, std::string_view value) {
  if (!settingsFile_) {
    return;
  }
  if (const std::optional<std::string> failure = writeSetting(*settingsFile_, key, value)) {
    std::fprintf(stderr, "vorlix: the settings were not saved in %s: %s\n", settingsFile_->c_str(),
                 failure->c_str());
  }
}

void SdlHost::updateTitle() {
  const std::int64_t now = clock_.steadyMicros();
  title_.notice = notice_.text(now);
  video_.setTitle(windowTitle(title_));
  video_.setNotices(pictureNotices(title_, saveNotice_.endsAt(now).has_value()));
}

// ---------------------------------------------------------------- picture

const Screen* SdlHost::screen() const {
  return platform_ != nullptr ? &platform_->screen() : nullptr;
}

std::optional<CursorMark> SdlHost::cursor() const {
  if (platform_ == nullptr) {
    return std::nullopt;
  }
  return textCursor(platform_->screen(), platform_->lineInputWaiting(), clock_.steadyMicros());
}

void SdlHost::showIfNeeded() {
  const Screen* shown = screen();
  if (shown != nullptr ? video_.needsPresenting(*shown, cursor()) : video_.redrawAsked()) {
    present();
  }
}

void SdlHost::present() {
  if (video_.present(screen(), cursor()) && !firstPictureShown_) {
    afterFirstPicture();
  }
}

}  // namespace vorlix
