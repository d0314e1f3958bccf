// ondrix-pack: the builder's command-line front.
#include <cstdio>
#include <string>
#include <vector>

#include "common/program_io.h"
#include "pack_cli.h"

// Err flushes standard output first, so error lines stay in order with output lines when both
// streams go to one place. Status is set only when standard error is a terminal, so no progress
// line is written into a redirected stream.
int main(int argc, char** argv) {
  Console console{[](const std::string& line) { WriteLine(stdout, line); },
                  [](const std::string& line) {
                    std::fflush(stdout);
                    WriteLine(stderr, line);
                  }};
  if (IsTerminal(stderr))
    console.Status = [](const std::string& text, bool end) {
      std::fflush(stdout);
      WriteStatus(stderr, text, end);
    };
  return RunPackTool(ProgramArguments(argc, argv), console);
}
