// Hidden process start: the CD relaunch, the self-removal script and the agent copy.
#include "util/start_hidden_win32.h"

#include <string>

#include "util/unique_any_win32.h"

bool StartHidden(const std::string& commandLine, const std::string& folder, bool inheritHandles) {
  std::string line = commandLine;  // the call may write into its command line
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, inheritHandles, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(),
                      &startup, &info))
    return false;
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  return true;
}
