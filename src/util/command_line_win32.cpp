// Switch access for the running process.
#include "util/command_line_win32.h"

#include <windows.h>

#include "util/switches.h"
#include "util/system_win32.h"
#include "util/text.h"

std::string RawCommandLine() {
  const char* line = GetCommandLineA();
  // A null pointer from GetCommandLineA becomes an empty line instead of constructing a string
  // from null.
  return line ? line : "";
}

// Rebuilt on every call, so each switch lookup below rereads the command line and the running
// file's path and passes both its name and full path to the portable CommandTail.
std::string CommandTail() {
  std::string path = ExeFile();
  return CommandTail(RawCommandLine(), ExtractFileName(path), path);
}

std::string SwitchValue(const std::string& name, const std::string& def) {
  return SwitchValue(CommandTail(), name, def);
}

int64_t SwitchInt(const std::string& name, int64_t def) {
  return SwitchInt(CommandTail(), name, def);
}

bool HasSwitch(const std::string& name) { return HasSwitch(CommandTail(), name); }
