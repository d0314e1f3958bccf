/*
 * Linux console helpers: the arguments are copied as given, and lines are written as raw bytes.
 */
#include "common/program_io.h"

#include <unistd.h>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void WriteLine(std::FILE* stream, const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fputc('\n', stream);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void WriteStatus(std::FILE* stream, const std::string& utf8, bool end) {
  static size_t lastLength = 0;
  std::string line = "\r" + utf8;
  if (utf8.size() < lastLength) line.append(lastLength - utf8.size(), ' ');
  // The static length keeps the last unfinished status text, so the next text pads over its
  // leftovers. Ending the line resets it to 0.
  lastLength = end ? 0 : utf8.size();
  if (end) line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}
