// vorlix-headless: the whole program on the headless backend, driven by a script.

#include <iostream>
#include <string>
#include <vector>

#include "runner/runner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vorlix::runHeadless(args, std::cout, std::cerr);
}
