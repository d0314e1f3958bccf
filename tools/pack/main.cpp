// ondrix-pack: the builder's command-line front.
#include <cstdio>
#include <string>
#include <vector>

#include "pack_cli.h"

int main(int argc, char** argv) {
  Console console{[](const std::string& line) { std::printf("%s\n", line.c_str()); },
                  [](const std::string& line) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "%s\n", line.c_str());
                  }};
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunPackTool(args, console);
}
