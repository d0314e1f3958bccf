#pragma once
// Versions, system names, program paths and small shell helpers.
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/os_name.h"
#include "util/text.h"

std::string GetExeVersion(const std::string& file = "", int minDigits = 1, int parts = 4);
std::string GetProductVersion(const std::string& file, int minDigits = 1, int parts = 4);
const OSVERSIONINFOEXA& OsVersionInfo();
bool IsWinNT();
bool IsWinXP();
bool IsNT62OrLater();
bool IsServer();
bool Is64BitWindows();
OsNameResult OsName();
bool DeveloperMode();
int ScreenPixelsPerInchY();

std::string ExeFile(bool noExtension = false);
std::string ExeDir(bool add);
std::string WindowsDir(bool add);
std::string SystemDir(bool add);
std::string TempDir(bool add);

bool ShellOpen(const std::string& file, const std::string& parameters, int show);
void SetCancelAutoPlay(bool on);
UINT CancelAutoPlayMessage();  // the registered "QueryCancelAutoPlay" number, 0 when not set
std::string LastErrorText();
// "lead subject (the system's reason)", the reason read before anything else may change it;
// built by appending: each temporary of a chain of concatenations costs its own clean-up code,
// and the failure texts that name a file are many.
std::string FailureText(const char* lead, const std::string& subject);
// The text in the ANSI code page as wide characters; empty when it is empty or does not convert.
std::wstring AnsiToWide(const std::string& text);
POINT CenterInWorkArea(int width, int height);
// The lead bytes of a code page's double-byte characters as the system knows them (CP_ACP: the
// ANSI code page's); none when the system does not know the code page.
TLeadBytes SystemLeadBytes(UINT codePage);
// Loads a system library from the system folder only, never by bare name; what it needs in
// turn comes from the system folder as well (see RestrictLibrarySearch).
HMODULE LoadSystemLibrary(const char* name);
// Takes the setup's folder and the current folder out of the loader's search, before any
// library is loaded by name: where the system offers SetDefaultDllDirectories, the search is
// the system folder alone. Elsewhere the current folder is dropped (SetDllDirectory("")), and
// LoadSystemLibrary loads with LOAD_WITH_ALTERED_SEARCH_PATH, so that a library's own
// dependencies are looked for beside it in the system folder, not beside the setup first.
void RestrictLibrarySearch();
// The flags LoadSystemLibrary passes: none when the search is the system folder alone (the
// altered search path would bring the current folder and PATH back), else the altered one.
DWORD SystemLibraryLoadFlags(bool searchIsSystemOnly);
// An entry point of a loaded library as a typed function pointer; null when either is missing.
template <typename Fn>
Fn LibraryProc(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}
