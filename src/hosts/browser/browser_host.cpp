#include "hosts/browser/browser_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>

// The page's side (page.js).
extern "C" {
void vorlixPageAttach(vorlix::BrowserHost* host);
void vorlixPageCanvas(int width, int height);
void vorlixPageDraw(const std::uint32_t* pixels, int width, int height, int x, int y, int w, int h);
int vorlixPageReadPads(int* readings, int most);
int vorlixPageFilesReady();
void vorlixPageKeepFile(const char* path);
void vorlixPageSleep(int millis);
void vorlixPageFileOpening(const char* path, int writing);
void vorlixPageFileClosed(const char* path, int written);
void vorlixPageControls(int controls);
void vorlixPageNote(const char* text);
void vorlixPagePaused(int paused);
void vorlixPageToneComing();
void vorlixPageEnded(int status);
}

namespace vorlix {

namespace {

// The most gamepads the page reads, and what it writes for each: its index, its buttons as
// bits, the left stick's two axes in ten-thousandths.
constexpr int kMostPads = 4;
constexpr int kPadReading = 4;

}  // namespace

BrowserHost::BrowserHost() : startLocal_(localNow()), startSecondOfDay_(secondOfDay(startLocal_)) {
  vorlixPageAttach(this);
}

BrowserHost::~BrowserHost() = default;

void BrowserHost::watch(const Script& script, const RunnerOptions& options) {
  run_.emplace(wall_, options.tickMs * 1000);
  run_->watch(script);
  startSecondOfDay_ = options.startSecondOfDay;
  watching_ = true;
  filesReady_ = true;  // nothing of the player's folder is read or written
}

void BrowserHost::cannotWatch(const std::string& problem) {
  const std::string note = "This replay cannot be watched: " + problem;
  vorlixPageNote(note.c_str());
}

void BrowserHost::ended(int status) {
  waitingFor_ = "nothing";
  run_->finish();
  vorlixPageEnded(status);
}

// ---------------------------------------------------------------- time

std::int64_t BrowserHost::steadyMicros() {
  return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

void BrowserHost::sleep(std::int64_t micros) {
  // Whole milliseconds, rounded up so a sleep never ends before its time; a sleep of nothing
  // still lets the browser run.
  vorlixPageSleep(micros < 0 ? -1 : static_cast<int>((micros + 999) / 1000));
}

void BrowserHost::waitUntil(WaitReason why, std::int64_t untilMicros, Keyboard& keyboard) {
  switch (why) {
    case WaitReason::Key:
      waitingFor_ = "key";
      break;
    case WaitReason::Clock:
      waitingFor_ = "clock";
      break;
    case WaitReason::Sound:
      waitingFor_ = "sound";
      break;
  }
  takeEvents();
  show();
  run_->waitUntil(why, untilMicros, keyboard);
  show();
}

void BrowserHost::endTick() {
  waitingFor_ = "tick";
  takeEvents();
  show();
  run_->endTick(platform_ != nullptr ? &platform_->keyboard() : nullptr);
}

// ---------------------------------------------------------------- pause

void BrowserHost::togglePause() {
  wall_.pauseKey();
  pauseChanged();
}

void BrowserHost::left() {
  // A hidden page, or one that lost the focus, pauses a game in play, as a window that loses
  // the focus does; it stays paused until the player comes back and plays on.
  wall_.lostFocus(platform_ != nullptr && platform_->screen().mode() != Screen::kTextMode);
  pauseChanged();
}

void BrowserHost::tap() {
  constexpr Key kEsc{27, 0};  // a key of no use anywhere but where any key will do
  if (wall_.keyTakenByPause()) {
    pauseChanged();  // a tap plays on, as any key does
    return;
  }
  if (!watching_ && platform_ != nullptr && !platform_->lineInputWaiting() &&
      std::string_view(waitingFor_) == "key") {
    key(kEsc);
  }
}

void BrowserHost::followControls() {
  // 0: a line is typed (the initials), 1: the menu's keys, 2: play, 3: a replay watched.
  int controls = 2;
  if (watching_) {
    controls = 3;
  } else if (platform_ != nullptr && platform_->lineInputWaiting()) {
    controls = 0;
  } else if (platform_ != nullptr && platform_->screen().mode() == Screen::kTextMode) {
    controls = 1;
  }
  if (controls != controls_) {
    controls_ = controls;
    vorlixPageControls(controls);
  }
}

void BrowserHost::pauseChanged() {
  vorlixPagePaused(wall_.paused() ? 1 : 0);
}

// ---------------------------------------------------------------- input

int BrowserHost::keyDown(const PageKey& press, bool pauseKey) {
  constexpr int kTaken = 1;
  constexpr int kFullscreen = 2;
  if (pauseKey) {
    if (!press.repeat) {
      togglePause();
    }
    return kTaken;
  }
  PageKey page = press;
  // Lines are typed only on the text screen; a held Backspace rubs out while it is held.
  page.lineEditing = platform_ != nullptr && platform_->screen().mode() == Screen::kTextMode &&
                     platform_->keyboard().empty() && !run_->clock().hasPressedKeys() &&
                     arrived_.empty();
  const PageKeyOutcome outcome = pageKeyDown(page);
  if (outcome.toggleFullscreen) {
    return kTaken | kFullscreen;
  }
  if (wall_.paused()) {
    // Any key plays on; that key is the page's, not the game's.
    if (!press.repeat && wall_.keyTakenByPause()) {
      pauseChanged();
    }
    return kTaken;
  }
  for (const Key& k : outcome.keys) {
    key(k);
  }
  return outcome.taken ? kTaken : 0;
}

void BrowserHost::key(const Key& key) {
  if (watching_) {
    if (key == Key{27, 0} && !watchStopped_) {
      watchStopped_ = true;  // Esc ends the watching, as in the window
      run_->stopWatching();
    }
    return;
  }
  if (!filesReady_) {
    arrived_.push_back(key);  // the game takes keys only once its files are read
    return;
  }
  run_->clock().keyPressed(key);
  ++keysTaken_;
}

void BrowserHost::takeEvents() {
  int readings[kMostPads * kPadReading];
  const int count = vorlixPageReadPads(readings, kMostPads);
  std::vector<int> seen;
  for (int i = 0; i < count; ++i) {
    const int* r = &readings[i * kPadReading];
    seen.push_back(r[0]);
    const std::vector<Key> keys =
        pads_.read(r[0], static_cast<std::uint32_t>(r[1]), r[2] / 10000.0, r[3] / 10000.0);
    // A press while paused plays on, as a key does, and is the page's.
    if (!keys.empty() && wall_.keyTakenByPause()) {
      pauseChanged();
      continue;
    }
    for (const Key& k : keys) {
      key(k);
    }
  }
  for (const int pad : padsSeen_) {
    if (std::find(seen.begin(), seen.end(), pad) == seen.end()) {
      pads_.forget(pad);
    }
  }
  padsSeen_ = std::move(seen);

  if (!filesReady_ && platform_ != nullptr && vorlixPageFilesReady() != 0) {
    startRun();
  }
  // A game written down in the replay goes to the browser's storage.
  if (const ReplayRecorder* recorder = run_->recorder();
      recorder != nullptr && recorder->writes() != replayWritesKept_) {
    replayWritesKept_ = recorder->writes();
    vorlixPageKeepFile(recorder->path().c_str());
  }
  followControls();
}

void BrowserHost::startRun() {
  filesReady_ = true;
  // Told in the browser's console, as a window tells it on standard error.
  run_->record(recordRun(kFilesFolder, startLocal_, startSecondOfDay_, platform_->readModelByte()));
  std::vector<Key> keys;
  keys.swap(arrived_);
  for (const Key& k : keys) {
    key(k);
  }
}

std::string BrowserHost::replayPath() const {
  return run_->recorder() != nullptr ? run_->recorder()->path() : "";
}

const std::string& BrowserHost::flushReplay() {
  run_->finish();
  replayPath_ = replayPath();
  if (!replayPath_.empty()) {
    vorlixPageKeepFile(replayPath_.c_str());
  }
  return replayPath_;
}

void BrowserHost::pollInput(Keyboard& keyboard) {
  // Keys enter the game only at the end of a tick or inside a wait, and the page's events are
  // taken there: a look at the keyboard during a tick need not look at the page.
  run_->pollInput(keyboard);
}

// ---------------------------------------------------------------- picture

void BrowserHost::resize(int width, int height) {
  const PixelRect canvas = PagePicture::canvasFor(width, height);
  if (canvas.w == picture_.width() && canvas.h == picture_.height()) {
    return;
  }
  vorlixPageCanvas(canvas.w, canvas.h);
  picture_.resize(canvas.w, canvas.h);
  // A canvas given a new size is empty: the picture shown is drawn again at once.
  if (picture_.redraw()) {
    draw();
  }
}

void BrowserHost::show() {
  if (platform_ != nullptr && picture_.update(platform_->screen())) {
    draw();
  }
}

void BrowserHost::draw() {
  for (const PixelRect& rect : picture_.rects()) {
    vorlixPageDraw(picture_.pixels(), picture_.width(), picture_.height(), rect.x, rect.y, rect.w,
                   rect.h);
  }
}

// ---------------------------------------------------------------- sound

void BrowserHost::startSound(int sampleRate, int samples) {
  if (synth_ || sampleRate <= 0) {
    return;
  }
  synth_.emplace(sampleRate);
  // A buffer is placed a little more than its own length behind the clock: by the time it is
  // made, every tone that falls into it is on the timeline.
  const std::int64_t bufferMicros = static_cast<std::int64_t>(samples) * 1'000'000 / sampleRate;
  playback_.emplace(sampleRate, bufferMicros + 5000);
}

void BrowserHost::toneScheduled(const Tone& tone) {
  // Before the player's first key or click the browser plays nothing; those tones are gone.
  if (synth_ && tone.frequency > 0) {
    synth_->add(tone);
    vorlixPageToneComing();  // a card resting in a quiet spell wakes for it
  }
}

const std::int16_t* BrowserHost::renderSound(int samples) {
  const auto n = static_cast<std::size_t>(std::max(samples, 0));
  samples_.assign(n, 0);
  // The sound follows the timeline where the wall clock stands on it; paused, the timeline
  // stands still and the speaker is silent.
  if (synth_ && !wall_.paused()) {
    synth_->render(playback_->nextBuffer(run_->clock().wallTimelineMicros(), n), samples_);
    volume_.apply(samples_);
    soundingSamples_ += static_cast<std::uint64_t>(
        std::count_if(samples_.begin(), samples_.end(), [](std::int16_t s) { return s != 0; }));
  }
  return samples_.data();
}

// ---------------------------------------------------------------- files

void BrowserHost::fileOpening(const std::string& path, bool writing) {
  if (!watching_) {
    vorlixPageFileOpening(path.c_str(), writing ? 1 : 0);
  }
}

void BrowserHost::fileClosed(const std::string& path, bool written) {
  if (!watching_) {
    vorlixPageFileClosed(path.c_str(), written ? 1 : 0);
  }
}

void BrowserHost::scoresSaved(std::string_view failure) {
  run_->scoresSaved(failure);
  if (failure.empty()) {
    return;  // the table's file, closed or moved into place, goes to the browser's storage
  }
  const std::string note = "The high-score table could not be saved: " + std::string(failure);
  vorlixPageNote(note.c_str());
}

// ---------------------------------------------------------------- the test hook

const std::string& BrowserHost::state() {
  state_ = "{\"waitingFor\":\"";
  state_ += waitingFor_;
  state_ += "\",\"paused\":";
  state_ += wall_.paused() ? "true" : "false";
  state_ += ",\"nowMicros\":" + std::to_string(run_->nowMicros());
  state_ += ",\"frames\":" + std::to_string(picture_.frames());
  state_ += ",\"keysTaken\":" + std::to_string(keysTaken_);
  state_ += ",\"sound\":";
  state_ += synth_ ? "true" : "false";
  state_ += ",\"soundingSamples\":" + std::to_string(soundingSamples_);
  state_ += ",\"replay\":\"" + replayPath() + "\"";
  state_ += ",\"watching\":";
  state_ += watching_ ? "true" : "false";
  state_ += ",\"controls\":" + std::to_string(controls_);
  if (platform_ != nullptr) {
    state_ += ",\"screenMode\":" + std::to_string(platform_->screen().mode());
    state_ += ",\"tones\":" + std::to_string(platform_->toneLog().size());
  }
  if (probe_) {
    state_ += ",\"game\":" + probe_();
  }
  state_ += "}";
  return state_;
}

}  // namespace vorlix

// ---------------------------------------------------------------- called by the page

using vorlix::BrowserHost;

extern "C" {

EMSCRIPTEN_KEEPALIVE int vorlixHostKey(BrowserHost* host, const char* code, const char* text,
                                       int flags) {
  vorlix::PageKey press;
  press.code = code;
  press.text = text;
  press.numLock = (flags & 1) != 0;
  press.alt = (flags & 2) != 0;
  press.repeat = (flags & 4) != 0;
  return host->keyDown(press, press.code == "Pause");
}

EMSCRIPTEN_KEEPALIVE void vorlixHostPause(BrowserHost* host) {
  host->togglePause();
}

EMSCRIPTEN_KEEPALIVE void vorlixHostLeft(BrowserHost* host) {
  host->left();
}

EMSCRIPTEN_KEEPALIVE void vorlixHostTap(BrowserHost* host) {
  host->tap();
}

EMSCRIPTEN_KEEPALIVE void vorlixHostVolume(BrowserHost* host, int percent, int muted) {
  host->setVolume(vorlix::Volume(percent, muted != 0));
}

EMSCRIPTEN_KEEPALIVE void vorlixHostResize(BrowserHost* host, int width, int height) {
  host->resize(width, height);
}

EMSCRIPTEN_KEEPALIVE void vorlixHostSoundStart(BrowserHost* host, int sampleRate, int samples) {
  host->startSound(sampleRate, samples);
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* vorlixHostSound(BrowserHost* host, int samples) {
  return host->renderSound(samples);
}

EMSCRIPTEN_KEEPALIVE int vorlixHostSoundQueued(BrowserHost* host) {
  return host->soundQueued() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* vorlixHostFlushReplay(BrowserHost* host) {
  return host->flushReplay().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vorlixHostState(BrowserHost* host) {
  return host->state().c_str();
}

EMSCRIPTEN_KEEPALIVE int vorlixHostPictureWidth(BrowserHost* host) {
  return host->picture().shownWidth();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* vorlixHostPicture(BrowserHost* host) {
  return host->picture().shownRgb().data();
}

}  // extern "C"
