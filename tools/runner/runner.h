#pragma once

// vorlix-headless: runs the whole program on the headless backend from a script of timed key
// presses and snapshots, so the same inputs always give the same screens, states and files.

#include <ostream>
#include <string>
#include <vector>

#include "hosts/script/run_options.h"
#include "hosts/script/script.h"
#include "runner/png.h"

namespace vorlix {

// The whole run: 0 when the script ends or the program quits, 2 for a bad command line or
// script (nothing run), 1 when the program stops with a run-time error. --help goes to `out`,
// messages to `err`.
int runHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vorlix
