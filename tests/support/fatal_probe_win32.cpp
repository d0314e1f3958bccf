// A run that cannot go on, outside a test binary: linked with the stub's run-time pieces
// (src/stub/runtime_win32.cpp), it makes the workspace with a file in it, writes its path to --out, then runs out of memory (--memory) or
// meets an error the C++ library can only throw (--library). The test checks the exit code and
// that the workspace is gone.
#include <windows.h>

#include <cstddef>
#include <new>
#include <string>

#include "stub/workspace_win32.h"
#include "support_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  std::string workspace = WorkspaceDir();
  if (!support::WriteBytes(workspace + "\\engine.exe", "x", false)) return 4;
  if (!support::WriteBytes(args.Value("--out"), workspace, false)) return 4;
  if (args.Has("--memory")) {
    // More than a 32-bit process can ever be given.
    volatile size_t size = size_t(3) << 30;
    char* never = new char[size];
    never[0] = 1;
    return int(reinterpret_cast<uintptr_t>(never) & 1);
  }
  if (args.Has("--library")) {
    std::string empty;
    return empty.at(size_t(args.Int("--at", 5)));
  }
  return 0;
}
