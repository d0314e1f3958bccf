// Program and system folders, shell helpers and safe loading of system libraries.
#include "util/system_win32.h"

#include <windows.h>

#include <shellapi.h>


#include "util/text.h"

namespace {

// MAX_PATH plus the terminating NUL.
constexpr DWORD FolderBufferChars = 261;
// ExeFile stops doubling its buffer once it reaches this size.
constexpr DWORD LongestPath = 32768;

UINT& AutoPlayMessage() {
  // Shared by SetCancelAutoPlay and CancelAutoPlayMessage; 0 while no message is registered.
  static UINT message = 0;
  return message;
}

// A folder from a query that fills a 261-character buffer; empty when it does not fit.
template <typename Query>
std::string FolderFrom(Query query, bool add) {
  char buffer[FolderBufferChars] = {};
  UINT n = query(buffer, FolderBufferChars);
  // 0 means failure; an answer as large as the buffer is the size the query would need, so the
  // folder did not fit.
  if (n == 0 || n >= FolderBufferChars) return "";
  return WithBackslash(std::string(buffer, n), add);
}

}  // namespace

std::string ExeFile(bool noExtension) {
  std::string buffer(MAX_PATH + 1, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    // GetModuleFileNameA returns the full buffer size when it truncates, so only a shorter answer
    // is complete.
    if (n < buffer.size()) {
      std::string path(buffer.data(), n);
      return noExtension ? FileBaseName(path, false) : path;
    }
    // The buffer grows 261, 522, and so on up to 16704, then 33408; a truncated answer at that
    // size gives "".
    if (buffer.size() >= LongestPath) return "";
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExeDir(bool add) { return WithBackslash(ExtractFileDir(ExeFile()), add); }

std::string WindowsDir(bool add) {
  return FolderFrom([](char* b, UINT n) { return GetWindowsDirectoryA(b, n); }, add);
}

std::string SystemDir(bool add) {
  return FolderFrom([](char* b, UINT n) { return GetSystemDirectoryA(b, n); }, add);
}

// GetTempPath2A, where the system has it, gives SYSTEM a protected folder of its own instead of
// the Windows temporary folder every user may write; for everyone else it answers as
// GetTempPathA, which older systems keep using.
std::string TempDir(bool add) {
  using TempPathFn = DWORD(WINAPI*)(DWORD, LPSTR);
  // Looked up once; on systems without GetTempPath2A the pointer is null and GetTempPathA is used.
  static const TempPathFn tempPath2 = reinterpret_cast<TempPathFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTempPath2A")));
  return FolderFrom(
      [](char* b, UINT n) {
        return static_cast<UINT>(tempPath2 ? tempPath2(n, b) : GetTempPathA(n, b));
      },
      add);
}

int ScreenPixelsPerInchY() {
  // Computed once per process; 96 when there is no screen DC or no positive value.
  static const int pixels = [] {
    HDC dc = GetDC(nullptr);
    int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return pixels;
}

bool ShellOpen(const std::string& file, const std::string& parameters, int show) {
  HINSTANCE result = ShellExecuteA(GetDesktopWindow(), nullptr, file.c_str(),
                                   parameters.empty() ? nullptr : parameters.c_str(), nullptr, show);
  // ShellExecuteA reports success as a value greater than 32; smaller values are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

void SetCancelAutoPlay(bool on) {
  AutoPlayMessage() = on ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0;
}

UINT CancelAutoPlayMessage() { return AutoPlayMessage(); }

std::wstring AnsiToWide(const std::string& text) {
  // The first call only measures the length; the second fills a buffer of that length.
  const int n = text.empty() ? 0
                             : MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
  return wide;
}

std::string LastErrorText() {
  // Read before any later call can change the last error.
  DWORD error = GetLastError();
  char buffer[1024] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, buffer, sizeof buffer, nullptr);
  if (n == 0 || n >= sizeof buffer) return "Error Reading \"SysUtils.SysErrorMessage(GetLastError)\"";
  // Trim removes the line break that system messages end with.
  return Trim(std::string(buffer, n));
}

std::string FailureText(const char* lead, const std::string& subject) {
  const std::string reason = LastErrorText();
  std::string text = lead;
  text += subject;
  text += " (";
  text += reason;
  text += ')';
  return text;
}

POINT CenterInWorkArea(int width, int height) {
  RECT area{};
  // If the work area cannot be read, the whole primary screen is used.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  POINT p;
  // Example: a 1920-pixel-wide area starting at 0 and a width of 800 give x = 560; a window wider
  // than the area gets a left edge before the area's start.
  p.x = area.left + (area.right - area.left - width) / 2;
  p.y = area.top + (area.bottom - area.top - height) / 2;
  return p;
}

namespace {
// Set by RestrictLibrarySearch and read by LoadSystemLibrary; loads made before
// RestrictLibrarySearch runs use LOAD_WITH_ALTERED_SEARCH_PATH.
bool searchIsSystemOnly = false;

FARPROC KernelProc(const char* name) {
  // Looked up at run time because older systems lack these entry points.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? GetProcAddress(kernel, name) : nullptr;
}
}  // namespace

void RestrictLibrarySearch() {
  using SetDirsFn = BOOL(WINAPI*)(DWORD);
  using SetDllDirFn = BOOL(WINAPI*)(LPCSTR);
  auto setDirs =
      reinterpret_cast<SetDirsFn>(reinterpret_cast<void*>(KernelProc("SetDefaultDllDirectories")));
  // True only when SetDefaultDllDirectories exists and succeeds.
  searchIsSystemOnly = setDirs && setDirs(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (searchIsSystemOnly) return;
  auto setDllDir =
      reinterpret_cast<SetDllDirFn>(reinterpret_cast<void*>(KernelProc("SetDllDirectoryA")));
  // An empty string removes the current folder from the search.
  if (setDllDir) setDllDir("");
}

DWORD SystemLibraryLoadFlags(bool systemOnly) {
  return systemOnly ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH;
}

HMODULE LoadSystemLibrary(const char* name) {
  if (name == nullptr || *name == 0) return nullptr;
  std::string file = name;
  // Only a plain file name: a path would lead the load out of the system folder.
  if (file.find_first_of("\\/:") != std::string::npos) return nullptr;
  std::string system = SystemDir(true);
  if (system.empty()) return nullptr;
  // Suppresses system error boxes during the load; the previous mode is restored right after.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExA((system + file).c_str(), nullptr,
                                  SystemLibraryLoadFlags(searchIsSystemOnly));
  SetErrorMode(oldMode);
  return module;
}

TLeadBytes SystemLeadBytes(UINT codePage) {
  CPINFO info{};
  if (!GetCPInfo(codePage, &info)) return {};
  // CPINFO lists lead bytes as pairs of range bounds, which LeadBytesFromRanges reads.
  return LeadBytesFromRanges(info.LeadByte, sizeof info.LeadByte);
}
