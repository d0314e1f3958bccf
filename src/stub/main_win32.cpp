// Program entry of stub.exe.
#include <windows.h>

#include "package/package_reader.h"
#include "stub/entry_win32.h"
#include "stub/fatal_win32.h"
#include "stub/library_preload_win32.h"
#include "util/debug_log_win32.h"

namespace {

// Low 10 bits of the thread locale; English when there is none.
int ThreadPrimaryLanguage() {
  int id = static_cast<int>(GetThreadLocale() & 0x3FF);
  return id != 0 ? id : 9;
}

}  // namespace

// The library's default terminate handler would link the whole symbol demangler into every
// setup file for a report nobody sees; the stub installs its own (FatalExit) anyway.
namespace __gnu_cxx {
void __verbose_terminate_handler() { FatalExit("library error"); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InstallFatalHandlers();
  PreloadSystemLibraries();
  BindConsole();
  SetUserLanguageId(ThreadPrimaryLanguage());
  return RunStubProcess();
}
