// A folder created and opened through one call of the native interface: the Win32 one has
// no call that creates a folder and returns its handle.
#include "util/create_held_folder_win32.h"

#include <winternl.h>

#include "util/native_files_win32.h"

namespace {

constexpr NTSTATUS NameCollision = NTSTATUS(0xC0000035L);  // STATUS_OBJECT_NAME_COLLISION
constexpr ULONG OpenReparsePoint = 0x00200000;              // FILE_OPEN_REPARSE_POINT
constexpr ULONG SynchronousIo = 0x00000020;                 // FILE_SYNCHRONOUS_IO_NONALERT

// The native name of a full path, "\??\C:\..." or "\??\UNC\server\share\...", in wide; false for
// anything else (a relative path, a device name: our folders are made under full paths only)
// or a name too long. Slashes count as backslashes, as the Win32 calls take them.
constexpr int LongestName = MAX_PATH + 8;
bool NativeName(const std::string& path, wchar_t (&name)[LongestName], USHORT& bytes) {
  auto separator = [&](size_t i) { return path[i] == '\\' || path[i] == '/'; };
  const bool drive = path.size() >= 3 && path[1] == ':' && separator(2);
  const bool share = path.size() > 2 && separator(0) && separator(1) && path[2] != '?' &&
                     path[2] != '.';
  if (!drive && !share) return false;
  const wchar_t* prefix = L"\\??\\UNC";
  const int at = drive ? 4 : 7;
  for (int i = 0; i < at; ++i) name[i] = prefix[i];
  const size_t skip = drive ? 0 : 1;  // "\\server" becomes "\\??\\UNC\\server"
  int count = MultiByteToWideChar(CP_ACP, 0, path.data() + skip, int(path.size() - skip),
                                  name + at, LongestName - at);
  if (count <= 0) return false;
  for (int i = at; i < at + count; ++i)
    if (name[i] == L'/') name[i] = L'\\';
  bytes = USHORT((at + count) * sizeof(wchar_t));
  return true;
}

}  // namespace

FolderCreation CreateAndOpenFolder(const std::string& path, SECURITY_ATTRIBUTES* security,
                                   DWORD access, DWORD share, UniqueFileHandle& folder) {
  folder.reset();
  const auto create = NativeFileCalls().Create;
  wchar_t name[LongestName];
  UNICODE_STRING text;
  if (!create || !NativeName(path, name, text.Length)) {
    SetLastError(ERROR_INVALID_NAME);
    return FolderCreation::Failed;
  }
  text.Buffer = name;
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, nullptr,
                             security ? security->lpSecurityDescriptor : nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  NTSTATUS status = create(&handle, access | SYNCHRONIZE, &object, &io, nullptr,
                           FILE_ATTRIBUTE_NORMAL, share, FILE_CREATE,
                           FILE_DIRECTORY_FILE | SynchronousIo | OpenReparsePoint, nullptr, 0);
  if (status >= 0) {
    folder.reset(handle);
    return FolderCreation::Created;
  }
  // The native status as the last error would need one more binding: the two cases the callers
  // tell apart are enough.
  if (status == NameCollision) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FolderCreation::Exists;
  }
  SetLastError(ERROR_CANNOT_MAKE);
  return FolderCreation::Failed;
}
