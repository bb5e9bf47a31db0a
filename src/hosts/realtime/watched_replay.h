#pragma once

// A replay to watch in real time: its keys and options read from its text, and the table it
// started from put into a scratch folder, so the player's own table is never touched.

#include <optional>
#include <string>
#include <string_view>

#include "hosts/script/run_options.h"
#include "hosts/script/script.h"

namespace vorlix {

struct WatchedRun {
  Script script;
  RunnerOptions options;
};

// Reads `text` as a replay and puts the table it starts from into `folder`, an existing folder
// of its own. The message when it cannot (a bad line, a bad option, a table that cannot be
// written).
std::optional<std::string> prepareWatchedRun(std::string_view text, const std::string& folder,
                                             WatchedRun& run);

}  // namespace vorlix
