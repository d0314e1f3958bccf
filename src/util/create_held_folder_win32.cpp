// A folder created and opened through one call of the native interface: the Win32 one has
// no call that creates a folder and returns its handle.
#include "util/create_held_folder_win32.h"

#include <winternl.h>

namespace {

using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                        PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                        ULONG, PVOID, ULONG);
using StatusToErrorFn = ULONG(NTAPI*)(NTSTATUS);

constexpr NTSTATUS NameCollision = NTSTATUS(0xC0000035L);  // STATUS_OBJECT_NAME_COLLISION
constexpr ULONG OpenReparsePoint = 0x00200000;              // FILE_OPEN_REPARSE_POINT
constexpr ULONG SynchronousIo = 0x00000020;                 // FILE_SYNCHRONOUS_IO_NONALERT

template <typename Fn>
Fn NtFunction(const char* name) {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)))
               : nullptr;
}

// The native name of a full path: "\??\C:\..." or "\??\UNC\server\share\..."; empty for
// anything else (a relative path, a device name).
std::wstring NativeName(const std::string& path) {
  char full[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return std::wstring();
  std::string text(full, n);
  std::string prefix;
  if (text.size() >= 3 && text[1] == ':' && text[2] == '\\')
    prefix = "\\??\\";
  else if (text.size() > 2 && text[0] == '\\' && text[1] == '\\' && text[2] != '?' &&
           text[2] != '.')
    prefix = "\\??\\UNC", text.erase(0, 1);
  else
    return std::wstring();
  text = prefix + text;
  int count = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  if (count <= 0 || count > 32767) return std::wstring();
  std::wstring wide(size_t(count), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), count);
  return wide;
}

}  // namespace

FolderCreation CreateAndOpenFolder(const std::string& path, SECURITY_ATTRIBUTES* security,
                                   DWORD access, DWORD share, UniqueFileHandle& folder) {
  folder.reset();
  static const auto create = NtFunction<NtCreateFileFn>("NtCreateFile");
  static const auto toError = NtFunction<StatusToErrorFn>("RtlNtStatusToDosError");
  std::wstring name = NativeName(path);
  if (!create || !toError || name.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return FolderCreation::Failed;
  }
  UNICODE_STRING text;
  text.Buffer = name.data();
  text.Length = USHORT(name.size() * sizeof(wchar_t));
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
  SetLastError(toError(status));
  if (status == NameCollision) return FolderCreation::Exists;
  return FolderCreation::Failed;
}
