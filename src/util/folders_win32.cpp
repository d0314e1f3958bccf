// Folder walks, free space and the CD eject.
#include <windows.h>
#include <winioctl.h>

#include <functional>
#include <vector>

#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

using DiskFreeExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// True only for the exact names "." and ".."; a name such as ".git" or "..x" fails at its second
// or third character.
bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Calls visit(entry) for every entry of folder except "." and "..". Folder ends with '\'.
void ForEachEntry(const std::string& folder, const std::function<bool(const WIN32_FIND_DATAA&)>& visit) {
  WIN32_FIND_DATAA found;
  // The pattern folder + "*" matches every entry. When the folder cannot be listed, visit is never
  // called. When visit returns false, the walk stops at once, which the searches use to quit after
  // their first match.
  UniqueFindHandle find(FindFirstFileA((folder + "*").c_str(), &found));
  if (!find) return;
  do {
    if (!IsDots(found.cFileName) && !visit(found)) return;
  } while (FindNextFileA(find.get(), &found));
}

bool IsFolder(const WIN32_FIND_DATAA& entry) {
  return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

// A junction or folder link leads out of the tree (or round in a loop): never walk into it.
bool IsLink(const WIN32_FIND_DATAA& entry) {
  return entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

DiskFreeExFn DiskFreeEx() {
  // Looked up once and kept; null where kernel32 lacks GetDiskFreeSpaceExA, which sends
  // DiskFreeBytes to the older call.
  static const DiskFreeExFn fn = reinterpret_cast<DiskFreeExFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
  return fn;
}

double FreeBytesEx(DiskFreeExFn fn, const std::string& folder) {
  ULARGE_INTEGER available, total, free;
  // -1 marks failure, so the caller can retry at the drive root. The result is the space available
  // to this caller, not the disk's total free space.
  if (!fn(folder.c_str(), &available, &total, &free)) return -1;
  return static_cast<double>(available.QuadPart);
}

double FreeBytesOld(const std::string& root) {
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &clusters)) {
    return 0;
  }
  // Multiplied as double, so the product cannot overflow a DWORD: 8 × 512 × 3,000,000 =
  // 12,288,000,000.
  return static_cast<double>(sectorsPerCluster) * bytesPerSector * freeClusters;
}

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

// Depth-first, and the first match wins. The suffix starts with '\', so suffix "\setup" matches
// "C:\a\setup" but not "C:\a\mysetup".
std::string FindDirWalk(const std::string& folder, const std::string& suffix) {
  std::string dir = WithBackslash(folder, false);
  if (EndsWithText(dir, suffix)) return dir;
  // A drive root keeps its backslash: add one only where there is none.
  const std::string inside = WithBackslash(dir, true);
  std::string result;
  ForEachEntry(inside, [&](const WIN32_FIND_DATAA& entry) {
    YieldX(0);
    if (IsFolder(entry) && !IsLink(entry)) result = FindDirWalk(inside + entry.cFileName, suffix);
    return result.empty();
  });
  return result;
}

}  // namespace

double DiskFreeBytes(const std::string& path) {
  std::string p = ReplaceAll(path, "/", "\\");
  if (p.empty()) return 0;
  // The first character is taken as the drive letter, so "d:/x" gives root "D:\".
  std::string root = DriveRoot(UpperCase(p.substr(0, 1))[0]);
  DiskFreeExFn fn = DiskFreeEx();
  // This stops the system from showing a dialog for a drive with no disk. The old mode is put back
  // before returning.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  double result = 0;
  if (fn == nullptr) {
    result = FreeBytesOld(root);
  } else {
    std::string folder = root;
    if (p.size() >= 3) {
      // Keeps the path up to the first folder below the root: "C:\Games\Foo\bar" gives "C:\Games",
      // and "C:\Games" stays whole. If that folder fails, the root is tried, and then the result
      // is 0.
      size_t cut = p.find('\\', 3);
      folder = cut == std::string::npos ? p : p.substr(0, cut);
    }
    result = FreeBytesEx(fn, folder);
    if (result < 0) result = FreeBytesEx(fn, root);
    if (result < 0) result = 0;
  }
  SetErrorMode(oldMode);
  return result;
}

// Returns true once any non-folder entry matched, even when its delete failed; returns false when
// nothing matched. cFileName is a bare name, so each path is rebuilt from the mask's folder.
bool DeleteFiles(const std::string& mask, bool resetAttributes) {
  std::string dir = ExtractFileDir(mask);
  if (!dir.empty()) dir = WithBackslash(dir, true);  // a root already ends in one
  bool attempted = false;
  WIN32_FIND_DATAA found;
  UniqueFindHandle find(FindFirstFileA(mask.c_str(), &found));
  if (!find) return false;
  do {
    if (IsFolder(found)) continue;
    std::string path = dir + found.cFileName;
    // Clearing read-only first, since DeleteFileA fails on a read-only file.
    if (resetAttributes) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    attempted = true;
  } while (FindNextFileA(find.get(), &found));
  return attempted;
}

// Each folder's own entry is checked before any subfolder. Links are never entered, and the full
// path of the first hit is returned.
std::string FindFileInTree(const std::string& folder, const std::string& name) {
  std::string dir = WithBackslash(folder, true);
  if (name.empty()) return "";
  if (FileExists(dir + name)) return dir + name;
  std::string result;
  ForEachEntry(dir, [&](const WIN32_FIND_DATAA& entry) {
    YieldX(0);
    if (IsFolder(entry) && !IsLink(entry)) result = FindFileInTree(dir + entry.cFileName, name);
    return result.empty();
  });
  return result;
}

std::string FindFileOnDrives(const std::string& name, unsigned driveType) {
  // Drives are tried from C to Z, so A and B are skipped, and only drives whose GetDriveTypeA
  // equals driveType are searched.
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    std::string root = DriveRoot(letter);
    if (GetDriveTypeA(root.c_str()) != driveType) continue;
    std::string found = FindFileInTree(root, name);
    if (!found.empty()) return found;
  }
  return "";
}

std::string FindDirInTree(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty()) return "";
  // A name "Games\Foo\" becomes suffix "\Games\Foo", so it matches any folder path ending in those
  // two parts.
  return FindDirWalk(folder, "\\" + WithBackslash(name, false));
}

std::string FindDirOnDrives(const std::string& path, unsigned driveType) {
  std::string name = path;
  bool hasDrive = path.size() >= 3 && isalpha(static_cast<unsigned char>(path[0])) &&
                  path[1] == ':' && path[2] == '\\';
  // A full path on a drive of the wanted type is returned as it stands when it exists. Otherwise
  // "D:\Games\Foo" is searched as "Games\Foo" on every drive of that type.
  if (hasDrive) {
    if (GetDriveTypeA(path.substr(0, 3).c_str()) == driveType && DirectoryExists(path)) {
      return path;
    }
    name = path.substr(3);
  }
  while (!name.empty() && name[0] == '\\') name.erase(0, 1);
  name = WithBackslash(name, false);
  if (name.empty()) return "";
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    std::string root = DriveRoot(letter);
    if (GetDriveTypeA(root.c_str()) != driveType) continue;
    std::string found = FindDirInTree(root, name);
    if (!found.empty()) return found;
  }
  return "";
}

bool EjectCD(const std::string& path) {
  if (path.empty()) return false;
  char letter = UpperCase(path.substr(0, 1))[0];
  if (letter < 'A' || letter > 'Z' || GetDriveTypeA(DriveRoot(letter).c_str()) != DRIVE_CDROM) {
    return false;
  }
  std::string device = std::string("\\\\.\\") + letter + ":";
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // Read-write is asked for first, with read-only as the retry. Each attempt's handle value goes
  // to the console log.
  UniqueFileHandle h(CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  ConsoleLine("EjectCD-2: " + device + " " + IntToStr(reinterpret_cast<intptr_t>(h.get())));
  if (!h) h.reset(CreateFileA(device.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
  ConsoleLine("EjectCD-3: " + device + " " + IntToStr(reinterpret_cast<intptr_t>(h.get())));
  if (!h) return false;
  DWORD returned = 0;
  // True only when the device accepted the eject request.
  return DeviceIoControl(h.get(), IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &returned,
                         nullptr) != FALSE;
}
