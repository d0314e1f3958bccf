// Where each macro's value comes from on this machine.
#include <windows.h>


#include "paths/macros_win32.h"
#include "paths/shell_folders_win32.h"
#include "util/command_line_win32.h"
#include "util/files_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

constexpr DWORD DomainChars = 256;
constexpr DWORD SidBytes = 68;  // the largest security identifier
// The largest buffer FullPathName grows to before it gives up and returns the path as it was.
constexpr DWORD LongestPath = 32768;

const char* const ShellFoldersKey =
    "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const CurrentVersionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string RegistryFolder(const char* key, const char* value) {
  // Read with an empty default, so a missing registry value gives an empty folder.
  return WithBackslash(RegReadString(key, value, ""), false);
}

std::string Join(const std::string& folder, const char* name) {
  // An empty folder gives an empty result, not a bare name such as "Fonts" that would be relative
  // to the current folder.
  return folder.empty() ? "" : WithBackslash(folder, true) + name;
}

int RunTimeSlot(MacroValue value) {
  // RunTimeDir1 maps to 1 and RunTimeDir8 to 8; other values give numbers outside 1..8, which
  // OtherFolder refuses.
  return static_cast<int>(value) - static_cast<int>(MacroValue::RunTimeDir1) + 1;
}

std::string OtherFolder(MacroValue value) {
  if (value >= MacroValue::ShellFolder1 && value <= MacroValue::ShellFolderLast) {
    // Profile values follow ShellFolder's order from ShellFolder1, so the offset is the
    // ShellFolder itself.
    const int shell = static_cast<int>(value) - static_cast<int>(MacroValue::ShellFolder1);
    return ShellFolderPath(static_cast<ShellFolder>(shell), false);
  }
  const int slot = RunTimeSlot(value);
  // A value that is neither a profile nor a run-time folder gives an empty folder.
  return slot >= 1 && slot <= 8 ? RunTimeDir(slot, false) : "";
}

}  // namespace

std::string OriginExe() {
  // A static local computed on the first call, so the switch is read once per process.
  static const std::string origin = [] {
    std::string exe = SwitchValue("/OriginExe=");
    return exe.empty() ? ExeFile() : exe;
  }();
  return origin;
}

std::string OriginDir() {
  static const std::string folder = [] {
    std::string dir = WithBackslash(ExtractFileDir(OriginExe()), false);
    // Falls back to the running file's folder when the origin path has no folder part.
    return dir.empty() ? ExeDir(false) : dir;
  }();
  return folder;
}

// The system folder without its "32", else the Windows folder's "System", else the system
// folder itself.
std::string System16Dir() {
  const std::string system = SystemDir(false);
  // rfind takes the last "32": "C:\Windows\System32" gives "C:\Windows\System", used only if that
  // folder exists.
  const size_t at = system.rfind("32");
  if (at != std::string::npos) {
    const std::string without = system.substr(0, at) + system.substr(at + 2);
    if (!without.empty() && DirectoryExists(without)) return without;
  }
  const std::string old = Join(WindowsDir(false), "System");
  // Join gives empty when the Windows folder is unknown, which falls through to the system folder.
  return !old.empty() && DirectoryExists(old) ? old : system;
}

std::string FontDir() {
  const std::string fonts = RegistryFolder(ShellFoldersKey, "Fonts");
  if (!fonts.empty() && DirectoryExists(fonts)) return fonts;
  // The registry folder must exist; this fallback is used without that check.
  return Join(WindowsDir(false), "Fonts");
}

std::string StartMenuDir() { return RegistryFolder(ShellFoldersKey, "Start Menu"); }
std::string ProgramFilesDir() { return RegistryFolder(CurrentVersionKey, "ProgramFilesDir"); }
std::string CommonFilesDir() { return RegistryFolder(CurrentVersionKey, "CommonFilesDir"); }

std::string CurrentDomainName() {
  const std::string user = LoggedUserName();
  if (user.empty()) return "";
  BYTE sid[SidBytes] = {};
  DWORD sidSize = SidBytes;
  char domain[DomainChars] = {};
  DWORD domainSize = DomainChars;
  SID_NAME_USE use;
  // The SID and its size are required by the call though only the domain is kept; any failure, a
  // too-small buffer included, gives an empty domain.
  if (!LookupAccountNameA(nullptr, user.c_str(), sid, &sidSize, domain, &domainSize, &use)) {
    return "";
  }
  // strnlen bounds the length by the buffer even if no terminator was written.
  return std::string(domain, strnlen(domain, DomainChars));
}

std::string FullPathName(const std::string& path) {
  std::string buffer(MAX_PATH + 1, '\0');
  for (;;) {
    DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                               nullptr);
    // 0 means the call failed; the path is returned unchanged.
    if (n == 0) return path;
    // A result below the buffer size is the length written; otherwise n is the size needed,
    // terminator included, and the loop retries with n + 1 bytes unless n exceeds LongestPath.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (n > LongestPath) return path;
    buffer.resize(n + 1);
  }
}

std::string MacroValueText(MacroValue value) {
  const InstallFolders& install = CurrentInstallFolders();
  switch (value) {
    case MacroValue::LoggedUserName: return LoggedUserName();
    case MacroValue::UserName: return RegisteredOwner();
    case MacroValue::CompanyName: return RegisteredOrganization();
    case MacroValue::ComputerName: return ComputerName();
    case MacroValue::CurrentDomainName: return CurrentDomainName();
    case MacroValue::ApplicationFolder: return install.application;
    case MacroValue::CommonFolder: return install.common;
    case MacroValue::AuxiliaryFolder: return install.auxiliary;
    case MacroValue::WindowsDir: return WindowsDir(false);
    case MacroValue::SystemDir: return SystemDir(false);
    case MacroValue::System16Dir: return System16Dir();
    case MacroValue::OriginDir: return OriginDir();
    case MacroValue::StartMenuDir: return StartMenuDir();
    case MacroValue::ProgramFilesDir: return ProgramFilesDir();
    case MacroValue::CommonFilesDir: return CommonFilesDir();
    case MacroValue::FontDir: return FontDir();
    case MacroValue::SrcDir:
    // SrcDir and ServiceDir both give the running file's folder.
    case MacroValue::ServiceDir: return ExeDir(false);
    case MacroValue::TempDir: return TempDir(false);
    // Run-time and profile folders, and any value not listed, go to OtherFolder.
    default: return OtherFolder(value);
  }
}
