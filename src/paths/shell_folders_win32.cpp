// The shell's folder functions are bound by name when asked: SHFolder.dll is missing on some
// systems, and the stub imports nothing it can do without.
#include "paths/shell_folders_win32.h"

#include <windows.h>

#include <cstring>

#include "paths/run_time_dirs.h"
#include "util/files_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// BufferText overwrites the last byte with a terminator, so at most 1024 characters are read back
// from a call.
constexpr DWORD ShellBufferBytes = 1025;
constexpr DWORD CurrentFolderPath = 0;  // SHGFP_TYPE_CURRENT

using SpecialFolderPathFn = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
using FolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

// Found by name on every call; a library once loaded stays loaded.
template <typename Fn>
Fn Bind(const char* library, const char* name) {
  // A library already in the process is used as it is; LoadSystemLibrary is called only when it is
  // not.
  HMODULE module = GetModuleHandleA(library);
  if (module == nullptr) module = LoadSystemLibrary(library);
  if (module == nullptr) return nullptr;
  // The result is null when the library lacks the name. The cast goes through void* to turn
  // GetProcAddress's result into the wanted function type.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The forced terminator keeps strlen within the buffer even when a call filled it without one.
std::string BufferText(char (&buffer)[ShellBufferBytes]) {
  buffer[ShellBufferBytes - 1] = 0;
  return std::string(buffer, strlen(buffer));
}

// Built once, on the first call, and shared by every lookup in this file.
const ShellSystem& ThisSystem() {
  static const ShellSystem system{
      FolderPathLookup,
      SpecialFolderLookup,
      DirectoryExists,
      [] { return WindowsDir(false); },
      RegisteredOwner,
  };
  return system;
}

std::string Shaped(const std::string& folder, bool withBackslash) {
  // A folder that was not found stays empty text, with no backslash added.
  return folder.empty() ? folder : WithBackslash(folder, withBackslash);
}

}  // namespace

std::string SpecialFolderLookup(int csidl) {
  auto fn = Bind<SpecialFolderPathFn>("shell32.dll", "SHGetSpecialFolderPathA");
  char buffer[ShellBufferBytes] = {};
  // FALSE asks the shell not to create a missing folder; a zero result means no answer.
  if (fn == nullptr || !fn(nullptr, buffer, csidl, FALSE)) return "";
  return BufferText(buffer);
}

std::string FolderPathLookup(int csidl) {
  auto fn = Bind<FolderPathFn>("SHFolder.dll", "SHGetFolderPathA");
  char buffer[ShellBufferBytes] = {};
  // Any result other than 0 (S_OK), other success codes included, counts as no answer.
  if (fn == nullptr || fn(nullptr, csidl, nullptr, CurrentFolderPath, buffer) != 0) return "";
  return BufferText(buffer);
}

std::string ShellFolderPath(ShellFolder folder, bool withBackslash) {
  // Each call runs the whole search again; only the ShellSystem is kept between calls.
  return Shaped(FindShellFolder(folder, ThisSystem()), withBackslash);
}

std::string RunTimeDir(int slot, bool withBackslash) {
  static RunTimeDirs dirs;  // this program defines none of them
  // With default definitions and an empty resolver, every slot resolves to empty text, which
  // Shaped keeps empty.
  return Shaped(dirs.Get(slot, {}), withBackslash);
}

// Each wrapper below passes its own ShellFolder value and the caller's backslash choice.
std::string UserDir(bool b) { return ShellFolderPath(ShellFolder::UserDir, b); }
std::string UserAppDataDir(bool b) { return ShellFolderPath(ShellFolder::UserAppDataDir, b); }
std::string UserLocalAppDataDir(bool b) {
  return ShellFolderPath(ShellFolder::UserLocalAppDataDir, b);
}
std::string MyDocumentsDir(bool b) { return ShellFolderPath(ShellFolder::MyDocumentsDir, b); }
std::string UserStartMenuDir(bool b) { return ShellFolderPath(ShellFolder::UserStartMenuDir, b); }
std::string UserStartProgramMenuDir(bool b) {
  return ShellFolderPath(ShellFolder::UserStartProgramMenuDir, b);
}
std::string UserDesktopDir(bool b) { return ShellFolderPath(ShellFolder::UserDesktopDir, b); }
std::string DocumentsAndSettingsDir(bool b) {
  return ShellFolderPath(ShellFolder::DocumentsAndSettingsDir, b);
}
std::string AllUsersDir(bool b) { return ShellFolderPath(ShellFolder::AllUsersDir, b); }
std::string AllUsersAppDataDir(bool b) {
  return ShellFolderPath(ShellFolder::AllUsersAppDataDir, b);
}
std::string AllUsersDocumentsDir(bool b) {
  return ShellFolderPath(ShellFolder::AllUsersDocumentsDir, b);
}
std::string AllUsersStartMenuDir(bool b) {
  return ShellFolderPath(ShellFolder::AllUsersStartMenuDir, b);
}
std::string AllUsersStartProgramMenuDir(bool b) {
  return ShellFolderPath(ShellFolder::AllUsersStartProgramMenuDir, b);
}
std::string AllUsersDesktopDir(bool b) {
  return ShellFolderPath(ShellFolder::AllUsersDesktopDir, b);
}
