// Program entry of stub.exe.
#include <windows.h>

#include "package/package_reader.h"
#include "stub/entry_win32.h"
#include "stub/library_preload_win32.h"
#include "util/debug_log_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// Low 10 bits of the thread locale; English when there is none.
int ThreadPrimaryLanguage() {
  int id = static_cast<int>(GetThreadLocale() & 0x3FF);
  return id != 0 ? id : 9;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  PreloadSystemLibraries();
  BindConsole();
  SetUserLanguageId(ThreadPrimaryLanguage());
  // Path helpers must not split a double-byte character whose second byte is "\".
  SetActiveLeadBytes(SystemLeadBytes(CP_ACP));
  return RunStubProcess();
}
