// The speaker: tones and music strings laid out on one timeline in microseconds of the host's
// clock. In foreground mode every sound waits for the ones before it to end; in background mode
// it is queued behind them and the game goes on, unless the queue is full.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vorlix {

namespace {

constexpr std::size_t kQueueCapacity = 256;  // sounds waiting to start

// Duration of `thirtySeconds` thirty-seconds of a clock tick (18.2 ticks a second).
std::int64_t tickFractionMicros(std::int64_t thirtySeconds) {
  // micros = n / 32 / 18.2 * 1e6 = n * 1e7 / 5824, rounded to the nearest microsecond
  return (thirtySeconds * 10'000'000 + 2912) / 5824;
}

// One thing the music string asks for, in the order it asks.
struct MusicStep {
  enum class Kind { Foreground, Background, Note, Pause } kind = Kind::Note;
  int frequency = 0;
  std::int64_t soundMicros = 0;  // the tone of a note
  std::int64_t restMicros = 0;   // the silent rest of a note, or a whole pause
};

class MusicParser {
 public:
  explicit MusicParser(std::string_view text) : text_(text) {}

  std::vector<MusicStep> parse() {
    std::vector<MusicStep> steps;
    for (;;) {
      skipBlanks();
      if (atEnd()) {
        break;
      }
      const char c = upper(text_[pos_++]);
      switch (c) {
        case 'M':
          steps.push_back(parseMode());
          break;
        case 'O':
          octave_ = number(0, 6);
          break;
        case 'T':
          tempo_ = number(32, 255);
          break;
        case 'L':
          length_ = number(1, 64);
          break;
        case 'P':
          steps.push_back(pause(number(1, 64)));
          break;
        case 'N': {
          const int n = number(0, 84);
          if (n == 0) {
            steps.push_back(pause(length_));
          } else {
            steps.push_back(note(n - 1, length_, dots()));
          }
          break;
        }
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G':
          steps.push_back(letterNote(c));
          break;
        default:
          fail();
      }
    }
    return steps;
  }

 private:
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  [[noreturn]] static void fail() { throw RuntimeError(kIllegalFunctionCall); }

  bool atEnd() const { return pos_ >= text_.size(); }
  void skipBlanks() {
    while (!atEnd() && text_[pos_] == ' ') {
      ++pos_;
    }
  }
  bool peekDigit() {
    skipBlanks();
    return !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9';
  }
  // A number that must follow and lie in [low, high].
  int number(int low, int high) {
    if (!peekDigit()) {
      fail();
    }
    return digits(low, high);
  }
  int digits(int low, int high) {
    long value = 0;
    while (!atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > high) {
        fail();  // also keeps long runs of digits from overflowing
      }
    }
    if (value < low) {
      fail();
    }
    return static_cast<int>(value);
  }
  int dots() {
    int count = 0;
    for (;;) {
      skipBlanks();
      if (atEnd() || text_[pos_] != '.') {
        return count;
      }
      ++pos_;
      ++count;
    }
  }

  MusicStep parseMode() {
    skipBlanks();
    if (atEnd()) {
      fail();
    }
    MusicStep step;
    switch (upper(text_[pos_++])) {
      case 'F':
        step.kind = MusicStep::Kind::Foreground;
        return step;
      case 'B':
        step.kind = MusicStep::Kind::Background;
        return step;
      case 'N':
        articulationEighths_ = 7;
        break;
      case 'L':
        articulationEighths_ = 8;
        break;
      case 'S':
        articulationEighths_ = 6;
        break;
      default:
        fail();
    }
    // An articulation is no sound of its own: an empty pause step that the player skips.
    step.kind = MusicStep::Kind::Pause;
    return step;
  }

  // Whole length of a note or pause of length 1/`length`, with dots, in microseconds: a quarter
  // note lasts 60/tempo seconds, and each dot adds half of what the one before it added.
  std::int64_t lengthMicros(int length, int dotCount) const {
    double micros = 240e6 / (static_cast<double>(length) * tempo_);
    double added = micros;
    for (int i = 0; i < dotCount && i < 16; ++i) {
      added /= 2;
      micros += added;
    }
    return std::llround(micros);
  }

  MusicStep pause(int length) {
    MusicStep step;
    step.kind = MusicStep::Kind::Pause;
    step.restMicros = lengthMicros(length, dots());
    return step;
  }

  // `semitone` counts from C of octave 0.
  MusicStep note(int semitone, int length, int dotCount) const {
    MusicStep step;
    step.kind = MusicStep::Kind::Note;
    // Equal temperament from C of octave 4 at 1046.5 Hz.
    const double hz = 1046.5 * std::exp2(static_cast<double>(semitone - 48) / 12.0);
    step.frequency = static_cast<int>(std::lround(hz));
    const std::int64_t whole = lengthMicros(length, dotCount);
    step.soundMicros = whole * articulationEighths_ / 8;
    step.restMicros = whole - step.soundMicros;
    return step;
  }

  MusicStep letterNote(char letter) {
    static constexpr int kSemitoneOf[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semitone = octave_ * 12 + kSemitoneOf[letter - 'A'];
    skipBlanks();
    if (!atEnd()) {
      const char c = text_[pos_];
      if (c == '#' || c == '+') {
        ++semitone;
        ++pos_;
      } else if (c == '-') {
        --semitone;
        ++pos_;
      }
    }
    int length = length_;
    if (peekDigit()) {
      length = digits(1, 64);
    }
    return note(semitone, length, dots());
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int octave_ = 4;
  int tempo_ = 120;
  int length_ = 4;
  int articulationEighths_ = 7;
};

}  // namespace

void Platform::waitForSpeaker(std::int64_t untilMicros) {
  while (host_.nowMicros() < untilMicros) {
    host_.waitUntil(WaitReason::Sound, untilMicros, keyboard_);
  }
}

void Platform::scheduleTone(int frequency, std::int64_t soundMicros, std::int64_t restMicros,
                            bool logged) {
  if (soundMode_ == SoundMode::Foreground) {
    waitForSpeaker(speakerFreeAt_);
  }
  for (;;) {
    // Sounds that have ended leave the queue; the rest play or wait. If too many are waiting,
    // the caller waits until the first of them starts.
    const std::int64_t now = host_.nowMicros();
    while (!pending_.empty() &&
           pending_.front().startMicros + pending_.front().durationMicros <= now) {
      pending_.pop_front();
    }
    std::size_t waiting = 0;
    std::int64_t firstWaitingStart = 0;
    for (auto it = pending_.rbegin(); it != pending_.rend() && it->startMicros > now; ++it) {
      ++waiting;
      firstWaitingStart = it->startMicros;
    }
    if (waiting < kQueueCapacity) {
      break;
    }
    host_.waitUntil(WaitReason::Sound, firstWaitingStart, keyboard_);
  }
  const std::int64_t now = host_.nowMicros();
  Tone tone;
  tone.startMicros = now > speakerFreeAt_ ? now : speakerFreeAt_;
  tone.durationMicros = soundMicros;
  tone.frequency = frequency;
  speakerFreeAt_ = tone.startMicros + soundMicros + restMicros;
  // In the queue a note is one entry, its silent rest included.
  Tone entry = tone;
  entry.durationMicros = soundMicros + restMicros;
  pending_.push_back(entry);
  if (logged) {
    toneLog_.push_back(tone);
  }
  host_.toneScheduled(tone);
}

void Platform::playTone(int frequency, double ticks) {
  if (frequency < 37 || frequency > 32767 || !(ticks >= 0 && ticks <= 65535)) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  const auto thirtySeconds = static_cast<std::int64_t>(std::floor(ticks * 32));
  scheduleTone(frequency, tickFractionMicros(thirtySeconds), 0, true);
}

void Platform::beep() {
  playTone(800, 4);
}

void Platform::playMusic(std::string_view music) {
  // The whole string is checked before anything sounds.
  const std::vector<MusicStep> steps = MusicParser(music).parse();
  for (const MusicStep& step : steps) {
    switch (step.kind) {
      case MusicStep::Kind::Foreground:
        soundMode_ = SoundMode::Foreground;
        break;
      case MusicStep::Kind::Background:
        soundMode_ = SoundMode::Background;
        break;
      case MusicStep::Kind::Note:
        // In foreground the note waits for what came before it; its own rest then follows it
        // on the timeline without holding the game.
        scheduleTone(step.frequency, step.soundMicros, step.restMicros, true);
        break;
      case MusicStep::Kind::Pause:
        if (step.restMicros > 0) {
          scheduleTone(0, step.restMicros, 0, false);
        }
        break;
    }
  }
}

}  // namespace vorlix
