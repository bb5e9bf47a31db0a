#pragma once

// The state of a running game as vorlix-headless writes it.

#include <nlohmann/json.hpp>

#include "flow/game.h"

namespace vorlix {

// The state of the game as the JSON snapshot shows it, in a fixed order of fields.
nlohmann::ordered_json stateJson(const Game& g);

}  // namespace vorlix
