#pragma once

// The services the game stands on: screen, speaker, keyboard, clock, random numbers and files.
// The game calls `Platform` and nothing else; a backend (`Host`) supplies time, input, the
// picture on a real display and the sound on a real device.

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace vorlix {

enum class FileMode { Input, Output, Random };
// The variable types a record's fields are read into.
enum class FieldType { String, Single, Integer };

// Every service the game uses. Screen services are forwarded to `screen()`.
class Platform {
 public:
  // Files are read and written in `directory` (empty: the current directory).
  explicit Platform(Host& host, std::string directory = {});
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Host& host() { return host_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // --- screen ---
  void setScreenMode(int mode, int colourSwitch = -1, int page = 0) {
    screen_.setScreenMode(mode, colourSwitch, page);
  }
  void setWidth(int columns) { screen_.setWidth(columns); }
  void setColour(int foreground, int background) { screen_.setColour(foreground, background); }
  void clearScreen() { screen_.clearScreen(); }
  void hideFunctionKeyLine() { screen_.hideFunctionKeyLine(); }
  void locate(int row, int column) { screen_.locate(row, column); }
  void printText(std::string_view text, bool newLine = true) { screen_.printText(text, newLine); }
  void printUsing(std::string_view format, std::span<const PrintItem> items, bool newLine) {
    screen_.printUsing(format, items, newLine);
  }
  void printUsing(std::string_view format, std::initializer_list<PrintItem> items, bool newLine) {
    screen_.printUsing(format, std::span<const PrintItem>(items.begin(), items.size()), newLine);
  }
  void drawLine(int x1, int y1, int x2, int y2, int colour) {
    screen_.drawLine(x1, y1, x2, y2, colour);
  }
  void drawBox(int x1, int y1, int x2, int y2, int colour) {
    screen_.drawBox(x1, y1, x2, y2, colour);
  }
  void fillBox(int x1, int y1, int x2, int y2, int colour) {
    screen_.fillBox(x1, y1, x2, y2, colour);
  }
  int readPixel(int x, int y) const { return screen_.readPixel(x, y); }
  void getImage(int x1, int y1, int x2, int y2, SpriteImage& image) const {
    screen_.getImage(x1, y1, x2, y2, image);
  }
  void putImageXor(int x, int y, const SpriteImage& image) { screen_.putImageXor(x, y, image); }

  // --- sound ---
  // frequency: at least 37 and at most 32767 Hz; ticks: clock ticks of 1/18.2 s, kept in 1/32
  // tick. Otherwise "Illegal function call".
  void playTone(int frequency, double ticks);
  void beep();  // 800 Hz for 4 ticks
  // "MF", "MB", notes with lengths ("C16"), octave "O", tempo "T", length "L", pause "P".
  void playMusic(std::string_view music);
  SoundMode soundMode() const { return soundMode_; }
  // Every tone started so far, in order (rests not included).
  const std::vector<Tone>& toneLog() const { return toneLog_; }

  // --- keyboard ---
  std::string readKeyNoWait();  // "" / one character / "\0" + scan code
  std::string readKeyWait();    // waits; "\0" alone for an extended key
  std::string inputLine(std::string_view prompt);
  // True while inputLine waits for its line: the window then shows a text cursor where the
  // next character goes (the screen's cursor).
  bool lineInputWaiting() const { return lineInputWaiting_; }
  Keyboard& keyboard() { return keyboard_; }

  // --- clock, random numbers, machine ---
  std::string timeOfDayText();  // "HH:MM:SS"
  void randomize(int seed);     // 16-bit seed
  float randomNumber();         // [0, 1)
  int readModelByte() const { return modelByte_; }
  void setModelByte(int value) { modelByte_ = value; }
  [[noreturn]] void endProgram();
  // Lets the backend idle while the game polls the keyboard or the clock: for Key until a key
  // may have arrived, for Clock until the seconds reading may have changed.
  void idle(WaitReason why);
  // Holds the game for a fixed time (the steps of the banner's rise).
  void delay(std::int64_t micros);
  // The end of one tick of play.
  void endTick() { host_.endTick(); }

  // --- files ---
  // Errors are FileError: "File not found", "Input past end", "Bad file number", ...
  void openFile(int number, std::string_view name, FileMode mode);
  void closeFiles();  // closes every open file
  void writeFields(int number, std::span<const PrintItem> items);
  void writeFields(int number, std::initializer_list<PrintItem> items) {
    writeFields(number, std::span<const PrintItem>(items.begin(), items.size()));
  }
  // Reads one record (one line) into fields of the given types: a string, or a number as a
  // double already checked to fit its variable. A line that ends before every field is read,
  // or the end of the data, is "Input past end"; a number that does not fit its variable is
  // "Overflow"; text where a number should be is "Type mismatch". Whatever follows the last
  // field on the line is skipped with the line end.
  std::vector<PrintItem> readFields(int number, std::span<const FieldType> types);
  std::vector<PrintItem> readFields(int number, std::initializer_list<FieldType> types) {
    return readFields(number, std::span<const FieldType>(types.begin(), types.size()));
  }
  bool endOfFile(int number);
  // Tells the host whether the high-score table was saved (`failure` empty) or why not. The
  // game's picture says nothing of it; the host tells the player in its own way.
  void reportScoresSaved(std::string_view failure) { host_.scoresSaved(failure); }

 private:
  struct OpenFile;
  OpenFile& file(int number);
  // Opens `file` (its mode and target set) by its mode.
  void openNamed(OpenFile& file);
  // A tone (or silence, frequency 0) and the silent rest that belongs to it, as one entry.
  void scheduleTone(int frequency, std::int64_t soundMicros, std::int64_t restMicros, bool logged);
  void waitForSpeaker(std::int64_t untilMicros);

  Host& host_;
  std::string directory_;
  Screen screen_;
  Keyboard keyboard_;
  SoundMode soundMode_ = SoundMode::Foreground;
  std::vector<Tone> toneLog_;
  std::deque<Tone> pending_;  // tones and rests on the timeline not yet ended
  std::int64_t speakerFreeAt_ = 0;
  std::uint32_t randomState_ = 0;
  int modelByte_ = 0xFF;
  bool lineInputWaiting_ = false;
  std::vector<std::unique_ptr<OpenFile>> files_;
};

}  // namespace vorlix
