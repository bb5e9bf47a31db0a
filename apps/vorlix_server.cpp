// vorlix-server: the shared table, where every score is what its replay gives when played.

#include <iostream>
#include <string>
#include <vector>

#include "http/server.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return vorlix::runServer(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-server: " << e.what() << '\n';
    return 1;
  }
}
