/*
 * Gives the program's arguments without its own name, and writes whole lines.
 */
#include "program_io.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0 both ends are argv, so the list is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteLine(std::FILE* stream, const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fputc('\n', stream);
}
