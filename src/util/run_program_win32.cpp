// Program start by full path: the setup engine, the product after an update, the plain agent.
#include "util/run_program_win32.h"

#include <windows.h>

UniqueHandle RunProgram(const std::string& applicationPath, const std::string& commandLine,
                        int show, const std::string& currentFolder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = WORD(show);
  PROCESS_INFORMATION info{};
  std::string line = commandLine;  // CreateProcessA may write into its command line
  if (!CreateProcessA(applicationPath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &info))
    return UniqueHandle();
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

std::string QuotedCommandLine(const std::string& applicationPath, const std::string& arguments) {
  std::string line = "\"" + applicationPath + "\"";
  if (!arguments.empty()) line += " " + arguments;
  return line;
}
