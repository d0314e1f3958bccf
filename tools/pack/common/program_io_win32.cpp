// The narrow command line of Windows holds only what the ANSI code page can: the arguments are
// taken from the wide one instead.
#include "common/program_io.h"

#include <windows.h>
#include <shellapi.h>

namespace {
std::string Utf8OfWide(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminating NUL
  return out;
}

std::wstring WideOfUtf8(const std::string& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}
}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8OfWide(wide[i]));
  LocalFree(wide);
  return args;
}

namespace {
HANDLE StreamHandle(std::FILE* stream) {
  return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}
}  // namespace

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  HANDLE handle = StreamHandle(stream);
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Only ever called for a console (IsTerminal), which takes "\r" as a return to the line start.
void WriteStatus(std::FILE* stream, const std::string& utf8, bool end) {
  static size_t lastLength = 0;
  std::wstring line = L"\r" + WideOfUtf8(utf8);
  size_t length = line.size() - 1;
  if (length < lastLength) line.append(lastLength - length, L' ');
  lastLength = end ? 0 : length;
  if (end) line += L"\r\n";
  std::fflush(stream);
  DWORD written = 0;
  WriteConsoleW(StreamHandle(stream), line.data(), DWORD(line.size()), &written, nullptr);
}

// A console shows wide text whatever its code page; a file or pipe gets the UTF-8 bytes.
void WriteLine(std::FILE* stream, const std::string& utf8) {
  HANDLE handle = StreamHandle(stream);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    std::fflush(stream);
    std::wstring line = WideOfUtf8(utf8) + L"\r\n";
    DWORD written = 0;
    WriteConsoleW(handle, line.data(), DWORD(line.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fputc('\n', stream);
}
