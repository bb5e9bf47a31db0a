/*
 * Answers the keyboard, clock, sound and file calls with fixed results and no effect, so no call
 * waits or touches the disk; construction and endProgram do real work.
 */
#include "platform/platform.h"

namespace vorlix {

// not yet built: every service but the screen
struct Platform::OpenFile {};
Platform::Platform(Host& host, std::string directory) : host_(host), directory_(std::move(directory)) {
  host_.attach(*this);
}
// Defined after OpenFile is complete, since destroying the unique_ptr elements of files_ needs the
// full type.
Platform::~Platform() = default;
void Platform::playTone(int, double) {}
void Platform::beep() {}
void Platform::playMusic(std::string_view) {}
std::string Platform::readKeyNoWait() { return {}; }
std::string Platform::readKeyWait() { return {}; }
std::string Platform::inputLine(std::string_view) { return {}; }
std::string Platform::timeOfDayText() { return "12:00:00"; }
void Platform::randomize(int) {}
float Platform::randomNumber() { return 0; }
// Must not return: the header declares it [[noreturn]].
void Platform::endProgram() { throw ProgramEnd{}; }
void Platform::idle(WaitReason) {}
void Platform::delay(std::int64_t) {}
void Platform::openFile(int, std::string_view, FileMode) {}
void Platform::closeFiles() {}
void Platform::writeFields(int, std::span<const PrintItem>) {}
std::vector<PrintItem> Platform::readFields(int, std::span<const FieldType>) { return {}; }
bool Platform::endOfFile(int) { return true; }

}  // namespace vorlix
