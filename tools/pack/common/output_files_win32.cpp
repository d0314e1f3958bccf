// The same rules on Windows: CREATE_NEW refuses any name that exists, a link included, and
// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused, instead of its target.
#include "common/output_files.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "common/utf8_path.h"

namespace {

std::FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, mode);
  if (!f) _close(fd);
  return f;
}

bool IsPlainFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY |
                                    FILE_ATTRIBUTE_DEVICE)) &&
         GetFileType(handle) == FILE_TYPE_DISK;
}

}  // namespace

std::FILE* CreateNewOutputFile(const std::string& utf8) {
  HANDLE h = CreateFileW(PathOf(utf8).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                         nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return StreamOf(h, 0, "wb");
}

std::FILE* OpenPlainOutputFile(const std::string& utf8, bool append) {
  HANDLE h = CreateFileW(PathOf(utf8).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // The name is asked as well: where the open followed a link anyway (Wine does for a Unix
  // link to a folder), the handle reports the target, the name the link.
  if (!IsPlainFile(h) || IsLinkAt(utf8)) {
    CloseHandle(h);
    return nullptr;
  }
  return StreamOf(h, append ? _O_APPEND : 0, append ? "ab" : "r+b");
}

bool IsLinkAt(const std::string& utf8) {
  DWORD attributes = GetFileAttributesW(PathOf(utf8).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool SetOutputFileTime(std::FILE* file, std::time_t t) {
  if (std::fflush(file) != 0) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  // Seconds since 1970 to 100-nanosecond steps since 1601.
  ULARGE_INTEGER when;
  when.QuadPart = (uint64_t(int64_t(t)) + 11644473600ull) * 10000000ull;
  FILETIME time{when.LowPart, when.HighPart};
  return h != INVALID_HANDLE_VALUE && SetFileTime(h, nullptr, &time, &time);
}
