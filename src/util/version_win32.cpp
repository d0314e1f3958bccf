// File versions, the system version record and the values derived from it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "util/debug_log_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

using Block = std::string;  // a heap block: aligned for the resource's structures

// The version library is no KnownDLL: imported by name, the loader would take a "version.dll"
// from the setup file's folder before any code of ours runs. It is bound here, from the system
// folder, on first use.
HMODULE VersionLibrary() {
  // A function-local static: the library is loaded on the first call and kept for the life of the
  // process.
  static HMODULE module = LoadSystemLibrary("version.dll");
  return module;
}

using InfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

bool QueryVersionValue(const Block& block, const char* path, void** data, UINT* size) {
  static const auto fn = LibraryProc<QueryValueFn>(VersionLibrary(), "VerQueryValueA");
  // False when the export could not be bound or the file had no version block.
  return fn && !block.empty() && fn(block.data(), path, data, size);
}

// The whole version resource of a file, empty when it has none.
Block VersionBlock(const std::string& file) {
  static const auto sizeOf = LibraryProc<InfoSizeFn>(VersionLibrary(), "GetFileVersionInfoSizeA");
  static const auto read = LibraryProc<InfoFn>(VersionLibrary(), "GetFileVersionInfoA");
  if (!sizeOf || !read) return {};
  DWORD ignored = 0;
  // A size of 0 stands for no resource or a failed query; otherwise the block is sized exactly to
  // it.
  DWORD size = sizeOf(file.c_str(), &ignored);
  if (size == 0) return {};
  Block block(size, '\0');
  if (!read(file.c_str(), 0, size, block.data())) return {};
  return block;
}

const VS_FIXEDFILEINFO* FixedInfo(Block& block) {
  void* data = nullptr;
  UINT size = 0;
  // The size check comes before any field is read through the returned pointer.
  if (!QueryVersionValue(block, "\\", &data, &size) ||
      size < sizeof(VS_FIXEDFILEINFO)) {
    return nullptr;
  }
  auto* info = static_cast<const VS_FIXEDFILEINFO*>(data);
  // The signature field must hold the value the fixed-info format defines, or the data is not
  // used.
  return info->dwSignature == 0xFEEF04BD ? info : nullptr;
}

std::string StringValue(Block& block, const char* name) {
  void* data = nullptr;
  UINT size = 0;
  if (!QueryVersionValue(block, "\\VarFileInfo\\Translation", &data, &size) ||
      size < 2 * sizeof(WORD)) {
    return "";
  }
  // Only the first translation entry is used: its language and code page, two WORDs copied out
  // byte by byte.
  WORD language = 0, codePage = 0;
  memcpy(&language, data, sizeof language);
  memcpy(&codePage, static_cast<char*>(data) + sizeof(WORD), sizeof codePage);
  // With language 0x0409 and code page 0x04b0, the query is "\StringFileInfo\040904b0\" followed
  // by the name.
  const std::string query = "\\StringFileInfo\\" + HexText(language, 4) + HexText(codePage, 4) +
                            "\\" + name;
  if (!QueryVersionValue(block, query.c_str(), &data, &size) || size == 0) return "";
  const char* text = static_cast<const char*>(data);
  // strnlen stops at the first NUL or at the returned size, whichever comes first.
  return std::string(text, strnlen(text, size));
}

std::string Normalized(const std::string& version, int minDigits, int parts) {
  // When minDigits is at most 1 and parts is at least 4, the text is returned as read, neither
  // padded nor cut.
  return (minDigits > 1 || parts < 4) ? NormalizeVersion(version, minDigits, parts) : version;
}

std::string FileOrSelf(const std::string& file) { return file.empty() ? ExeFile() : file; }

using ProcAddress = FARPROC;

ProcAddress Proc(const char* module, const char* name) {
  HMODULE h = GetModuleHandleA(module);
  if (h == nullptr) h = LoadSystemLibrary(module);  // kept loaded: the answer is cached
  return h ? GetProcAddress(h, name) : nullptr;
}

bool RunsUnderWow64() {
  using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  auto isWow64 = reinterpret_cast<IsWow64Fn>(
      reinterpret_cast<void*>(Proc("kernel32.dll", "IsWow64Process")));
  BOOL wow64 = FALSE;
  // False when the export is absent or the call fails; only a successful call with a true answer
  // counts.
  return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

OSVERSIONINFOEXA QueryOsVersion() {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // A system that refuses the extended size is asked again with the plain size; the extended
  // fields then stay zero.
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
    info = OSVERSIONINFOEXA{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
  }
  // Without a compatibility entry for it, a newer system reports itself as 6.2; the product
  // version of its kernel32.dll tells the truth.
  bool from62 = info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 2);
  if (from62) {
    Block block = VersionBlock(SystemDir(true) + "kernel32.dll");
    if (const VS_FIXEDFILEINFO* fixed = FixedInfo(block)) {
      // Only major, minor and build are replaced; the platform, product type and service pack stay
      // as reported.
      info.dwMajorVersion = HIWORD(fixed->dwProductVersionMS);
      info.dwMinorVersion = LOWORD(fixed->dwProductVersionMS);
      info.dwBuildNumber = HIWORD(fixed->dwProductVersionLS);
    }
  }
  return info;
}

}  // namespace

std::string GetExeVersion(const std::string& file, int minDigits, int parts) {
  std::string path = FileOrSelf(file);
  Block block = VersionBlock(path);
  const VS_FIXEDFILEINFO* info = FixedInfo(block);
  if (info == nullptr) {
    // A file without fixed info is passed to ReportException together with the last system error
    // text, and yields an empty version.
    ReportException("Utils.GetExeVersion()", path, LastErrorText());
    return "";
  }
  const std::string text = IntToStr(HIWORD(info->dwFileVersionMS)) + "." +
                           IntToStr(LOWORD(info->dwFileVersionMS)) + "." +
                           IntToStr(HIWORD(info->dwFileVersionLS)) + "." +
                           IntToStr(LOWORD(info->dwFileVersionLS));
  return Normalized(text, minDigits, parts);
}

std::string GetProductVersion(const std::string& file, int minDigits, int parts) {
  std::string path = FileOrSelf(file);
  Block block = VersionBlock(path);
  std::string version = StringValue(block, "ProductVersion");
  if (version.empty()) {
    ReportException("Utils.GetProductVersion()", path, LastErrorText());
    return "";
  }
  // Commas become dots whether or not Normalized changes the text further.
  return Normalized(ReplaceAll(version, ",", "."), minDigits, parts);
}

const OSVERSIONINFOEXA& OsVersionInfo() {
  // Asked once, on the first call; every check below reads this copy.
  static const OSVERSIONINFOEXA info = QueryOsVersion();
  return info;
}

bool IsWinNT() { return OsVersionInfo().dwPlatformId == VER_PLATFORM_WIN32_NT; }

bool IsWinXP() {
  // Cached on the first call, unlike IsNT62OrLater, which reads the record each time.
  static const bool xp =
      IsWinNT() && OsVersionInfo().dwMajorVersion == 5 && OsVersionInfo().dwMinorVersion == 1;
  return xp;
}

bool IsNT62OrLater() {
  const OSVERSIONINFOEXA& info = OsVersionInfo();
  return IsWinNT() &&
         (info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 2));
}

bool IsServer() {
  BYTE type = OsVersionInfo().wProductType;
  // A nonzero SM_SERVERR2 counts as a server, whatever the product type says.
  return GetSystemMetrics(SM_SERVERR2) != 0 || type == VER_NT_DOMAIN_CONTROLLER ||
         type == VER_NT_SERVER;
}

bool Is64BitWindows() {
  // Short-circuit order: true only for a process under WOW64 on a system that exports all five
  // functions; a process not under WOW64 gets false.
  static const bool is64 = Proc("kernel32.dll", "GetNativeSystemInfo") && RunsUnderWow64() &&
                           Proc("kernel32.dll", "Wow64DisableWow64FsRedirection") &&
                           Proc("kernel32.dll", "Wow64RevertWow64FsRedirection") &&
                           Proc("kernel32.dll", "GetSystemWow64DirectoryA") &&
                           Proc("advapi32.dll", "RegDeleteKeyExA");
  return is64;
}

OsNameResult OsName() {
  const OSVERSIONINFOEXA& info = OsVersionInfo();
  OsFacts facts;
  facts.PlatformId = info.dwPlatformId;
  facts.Major = info.dwMajorVersion;
  facts.Minor = info.dwMinorVersion;
  facts.Build = info.dwBuildNumber;
  // szCSDVersion is bounded by its array size, so a text without a closing NUL is still cut.
  facts.ServicePack.assign(info.szCSDVersion, strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
  facts.Is64Bit = Is64BitWindows();
  facts.IsServer = IsServer();
  return OsNameFrom(facts);
}

bool DeveloperMode() {
  static const bool developer = [] {
    char value[8] = {};
    // The buffer holds up to 7 characters; the result is true only when the variable holds exactly
    // the three characters compared.
    DWORD n = GetEnvironmentVariableA("DVX", value, sizeof value);
    return n == 3 && strcmp(value, "674") == 0;
  }();
  return developer;
}
