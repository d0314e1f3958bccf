// Plays the first instance of a CD setup for the relaunched copy it starts: holds the copy's
// folder as a first instance holds its workspace, and starts the copy with that handle to
// inherit, as "/SpanCdLvl=2 /SpanHold=<handle>"; or with --forge, with a handle value of the
// copy's own choosing and nothing handed over, as a program that only knows the switches would.
//   span_parent.exe --folder=PATH --exe=PATH [--forge=N]
// Waits for the copy and ends with its exit code (255 when it could not be started).
#include <windows.h>

#include <string>

#include "support_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE folder = CreateFileA(args.Value("--folder").c_str(),
                              FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                  READ_CONTROL | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return 255;
  const bool forge = args.Has("--forge");
  const unsigned long long value =
      forge ? (unsigned long long)args.Int("--forge", 4) : (unsigned long long)(uintptr_t)folder;
  std::string line = "\"" + args.Value("--exe") + "\" /SpanCdLvl=2 /SpanHold=" +
                     std::to_string(value);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, !forge, 0, nullptr, nullptr,
                      &startup, &info))
    return 255;
  CloseHandle(folder);
  WaitForSingleObject(info.hProcess, 120000);
  DWORD code = 255;
  GetExitCodeProcess(info.hProcess, &code);
  return int(code);
}
