#include "package/own_file_win32.h"

#include <cstring>

#include "package/handle_source_win32.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

struct Pinned {
  UniqueFileHandle file;
  std::string path;
  bool attempted = false;
};

Pinned& Own() {
  static Pinned pinned;
  return pinned;
}

using MappedNameFn = DWORD(WINAPI*)(HANDLE, void*, wchar_t*, DWORD);

// psapi has it on every system (from Windows 7 on it passes the call to kernel32).
MappedNameFn MappedName() {
  static const auto fn = LibraryProc<MappedNameFn>(LoadSystemLibrary("psapi.dll"),
                                                   "GetMappedFileNameW");
  return fn;
}

struct ViewUnmap {
  static void Unmap(void* view) { UnmapViewOfFile(view); }
};
using UniqueView = unique_any<void*, ViewUnmap::Unmap>;

// The system's name of the file mapped at address: the device path the file has now. 0 when
// the system cannot tell.
constexpr DWORD NameChars = 1024;
DWORD MappedFileName(void* address, wchar_t (&name)[NameChars]) {
  MappedNameFn fn = MappedName();
  DWORD length = fn ? fn(GetCurrentProcess(), address, name, NameChars) : 0;
  return length < NameChars ? length : 0;
}

// Bytes of the header that the loader maps as they stand in the file.
constexpr size_t HeaderCompareBytes = 512;

}  // namespace

bool IsImageOf(HANDLE file, HMODULE module) {
  UniqueHandle mapping(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
  // Only the headers are mapped: a CD volume 1 may be larger than the free address space.
  UniqueView view(mapping ? MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, HeaderCompareBytes)
                          : nullptr);
  if (!view || !module) return false;
  // Another build of the same stub has the very same headers: they only refuse a stranger.
  if (std::memcmp(view.get(), reinterpret_cast<const void*>(module), HeaderCompareBytes) != 0)
    return false;
  // The name decides: the pinned file cannot be renamed any more, so the running image can
  // only bear the same name now if it is that very file.
  if (!MappedName()) return true;  // a system too old to tell: the headers are all there is
  wchar_t image[NameChars], opened[NameChars];
  const DWORD imageLength = MappedFileName(reinterpret_cast<void*>(module), image);
  const DWORD openedLength = MappedFileName(view.get(), opened);
  return imageLength > 0 && imageLength == openedLength &&
         CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, image, int(imageLength), opened,
                        int(openedLength)) == CSTR_EQUAL;
}

bool PinOwnFile(const std::string& path) {
  Pinned& own = Own();
  own.attempted = true;
  own.file = OpenExisting(path, GENERIC_READ, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL);
  if (own.file && !IsImageOf(own.file.get(), GetModuleHandleA(nullptr))) own.file.reset();
  own.path = own.file ? path : std::string();
  return bool(own.file);
}

HANDLE OwnFile() {
  // The program pins its file first thing; a process that did not (a test) pins it on first use.
  if (!Own().attempted) PinOwnFile(ExeFile());
  return Own().file ? Own().file.get() : INVALID_HANDLE_VALUE;
}

bool IsOwnFilePath(const std::string& path) { return SameText(path, ExeFile()); }

uint32_t OwnFileDosDateTime() { return FileHandleDosDateTime(OwnFile()); }

uint32_t FileHandleDosDateTime(HANDLE file) {
  FILETIME written{}, local{};
  WORD date = 0, time = 0;
  if (file == INVALID_HANDLE_VALUE || !GetFileTime(file, nullptr, nullptr, &written) ||
      !FileTimeToLocalFileTime(&written, &local) || !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  return uint32_t(date) << 16 | time;
}

std::string ReadOwnFile(uint64_t maxBytes) {
  HandleSource source(OwnFile());
  uint64_t size = source.Size() < maxBytes ? source.Size() : maxBytes;
  std::string data(size_t(size), '\0');
  if (source.ReadAt(0, data.data(), data.size()) != data.size()) return "";
  return data;
}

bool CopyOwnFileTo(const std::string& target, bool createNew) {
  constexpr size_t Piece = size_t(1) << 20;
  HandleSource source(OwnFile());
  if (source.Size() == 0) return false;
  UniqueFileHandle out =
      createNew ? CreateNewFile(target, GENERIC_WRITE, 0)
                : UniqueFileHandle(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  std::string buffer(Piece, '\0');
  for (uint64_t done = 0; done < source.Size();) {
    size_t want = size_t(source.Size() - done < Piece ? source.Size() - done : Piece);
    if (source.ReadAt(done, buffer.data(), want) != want ||
        !WriteAll(out.get(), buffer.data(), want))
      return false;
    done += want;
  }
  uint32_t date = OwnFileDosDateTime();
  if (date != 0) SetFileHandleDosDateTime(out.get(), date);
  return true;
}
