#pragma once

#include <stdexcept>
#include <string>

namespace vorlix {

// A run-time error of a service, such as "Illegal function call". Unless a routine catches it,
// it ends the program: `main` prints the message and exits non-zero.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

// Errors of the file services ("File not found", "Input past end", ...). The routine that works
// with the file catches these itself; the game never stops for a file.
class FileError : public RuntimeError {
 public:
  using RuntimeError::RuntimeError;
};

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";

// Thrown by `endProgram` (the menu's Quit): unwinds to `main`, which exits 0.
struct ProgramEnd {};

}  // namespace vorlix
