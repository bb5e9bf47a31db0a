#pragma once

// The game's state as the JSON object vorlix-headless writes for a `json` line: every field the
// runner's contract names, in its order, pretty-printed with two blanks a level. The page's test
// hook reads the same object.

#include <string>

#include "flow/game.h"

namespace vorlix {

std::string stateJson(const Game& g);

}  // namespace vorlix
