// Library preload. Every library comes from the system folder only: a setup file is usually
// started from a download folder, where a planted library of the same name would otherwise be
// found first. The libraries stay loaded for the life of the process.
#include "stub/library_preload_win32.h"

#include <windows.h>

#include "util/system_win32.h"

void PreloadSystemLibraries() {
  RestrictLibrarySearch();
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (const char* name : {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"})
    LoadSystemLibrary(name);  // a missing library is skipped
  SetErrorMode(oldMode);
}
