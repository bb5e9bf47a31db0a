#pragma once

// Small pieces of the system calls that the file services, the replays and the settings share.

#include <string_view>

namespace vorlix {

// Writes all of `bytes` to `fd`, going on where a signal cut a write short. False on any
// failure, with errno telling which (EIO for a write that wrote nothing).
bool writeAll(int fd, std::string_view bytes);

}  // namespace vorlix
