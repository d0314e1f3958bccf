// Removal of folder trees by handle. Each folder is listed through its own open handle and each
// entry is opened relative to that handle, so a name swapped for a link after the listing is
// still seen for what it is; a link is removed and never entered. The native calls that open
// relative to a handle are bound from ntdll, which every process has loaded.
#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
#include "util/text.h"

namespace {

constexpr int64_t SubFolderPauseMs = 10;
constexpr ULONG OpenReparsePoint = 0x00200000;   // FILE_OPEN_REPARSE_POINT
constexpr ULONG SynchronousIo = 0x00000020;      // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG OpenForBackup = 0x00004000;      // FILE_OPEN_FOR_BACKUP_INTENT
constexpr NTSTATUS NoMoreFiles = NTSTATUS(0x80000006L);
constexpr auto DispositionClass = FILE_INFORMATION_CLASS(13);  // FileDispositionInformation
constexpr auto BasicClass = FILE_INFORMATION_CLASS(4);         // FileBasicInformation
constexpr DWORD RemoveAccess = DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES |
                               FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using OpenFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                ULONG, ULONG);
using QueryDirFn = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                    FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
using SetInfoFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                   FILE_INFORMATION_CLASS);

struct NativeCalls {
  OpenFn Open = nullptr;
  QueryDirFn QueryDirectory = nullptr;
  SetInfoFn SetInformation = nullptr;
  bool Ready() const { return Open && QueryDirectory && SetInformation; }
};

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const NativeCalls& Native() {
  static const NativeCalls calls = [] {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    NativeCalls c;
    if (!ntdll) return c;
    c.Open = Bind<OpenFn>(ntdll, "NtOpenFile");
    c.QueryDirectory = Bind<QueryDirFn>(ntdll, "NtQueryDirectoryFile");
    c.SetInformation = Bind<SetInfoFn>(ntdll, "NtSetInformationFile");
    return c;
  }();
  return calls;
}

struct Entry {
  std::wstring Name;
  DWORD Attributes = 0;
};

bool IsDots(const std::wstring& name) { return name == L"." || name == L".."; }

// The entries of the folder the handle identifies, "." and ".." left out.
bool ListEntries(HANDLE folder, std::vector<Entry>& entries) {
  std::vector<LONGLONG> buffer(8192);  // 64 KiB, aligned for the records
  IO_STATUS_BLOCK io{};
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    NTSTATUS status = Native().QueryDirectory(
        folder, nullptr, nullptr, nullptr, &io, buffer.data(), ULONG(buffer.size() * 8),
        FileDirectoryInformation, FALSE, nullptr, restart);
    if (status == NoMoreFiles) return true;
    if (status < 0) return false;
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      auto* record = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(at);
      std::wstring name(record->FileName, record->FileNameLength / sizeof(WCHAR));
      if (!IsDots(name)) entries.push_back({name, record->FileAttributes});
      if (record->NextEntryOffset == 0) break;
      at += record->NextEntryOffset;
    }
  }
}

UniqueFileHandle OpenChild(HANDLE folder, const std::wstring& name) {
  UNICODE_STRING text;
  text.Length = text.MaximumLength = USHORT(name.size() * sizeof(WCHAR));
  text.Buffer = const_cast<PWSTR>(name.c_str());
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE child = nullptr;
  if (name.size() > 32767 / sizeof(WCHAR) ||
      Native().Open(&child, RemoveAccess, &object, &io, ShareAll,
                    OpenReparsePoint | SynchronousIo | OpenForBackup) < 0)
    return UniqueFileHandle();
  return UniqueFileHandle(child);
}

DWORD AttributesOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : 0;
}

void MakeWritable(HANDLE handle) {
  struct {
    LARGE_INTEGER Created, Accessed, Written, Changed;  // zero: left as they are
    ULONG Attributes;
  } basic{};
  basic.Attributes = FILE_ATTRIBUTE_NORMAL;
  IO_STATUS_BLOCK io{};
  Native().SetInformation(handle, &io, &basic, sizeof basic, BasicClass);
}

// Deleted when the last handle closes; a folder must be empty by then.
bool MarkDeleted(HANDLE handle) {
  BOOLEAN remove = TRUE;
  IO_STATUS_BLOCK io{};
  return Native().SetInformation(handle, &io, &remove, sizeof remove, DispositionClass) >= 0;
}

// Removes one opened object that the listing or its handle shows to be a link. Only a handle
// that itself reports the link may be marked: where the open followed the link (Wine, for a
// Unix link) it would be the target's handle, and the link stays.
void RemoveLink(HANDLE handle) {
  if (AttributesOf(handle) & FILE_ATTRIBUTE_REPARSE_POINT) MarkDeleted(handle);
}

struct Walk {
  bool ResetAttributes;
  const std::function<bool()>& Progress;
  bool Stopped = false;

  void RemoveObject(HANDLE handle, DWORD listedAttributes);
  void Empty(HANDLE folder);
};

void Walk::RemoveObject(HANDLE handle, DWORD listedAttributes) {
  DWORD attributes = AttributesOf(handle);
  if ((listedAttributes | attributes) & FILE_ATTRIBUTE_REPARSE_POINT) {
    RemoveLink(handle);
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Empty(handle);
  if (ResetAttributes) MakeWritable(handle);
  MarkDeleted(handle);
}

void Walk::Empty(HANDLE folder) {
  std::vector<Entry> entries;
  ListEntries(folder, entries);
  for (const Entry& entry : entries) {
    if (Stopped) return;
    UniqueFileHandle child = OpenChild(folder, entry.Name);
    if (!child) continue;  // held open by somebody without delete sharing: it stays
    bool subFolder = (AttributesOf(child.get()) & FILE_ATTRIBUTE_DIRECTORY) &&
                     !(entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (subFolder) WaitYield(0, SubFolderPauseMs);
    RemoveObject(child.get(), entry.Attributes);
    child.reset();
    if (subFolder && Progress && !Progress()) Stopped = true;
  }
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool RemoveTree(const std::string& path, bool resetAttributes,
                const std::function<bool()>& progress) {
  DWORD listed = GetFileAttributesA(path.c_str());
  if (path.empty() || listed == INVALID_FILE_ATTRIBUTES || !Native().Ready()) return false;
  UniqueFileHandle top(CreateFileA(path.c_str(), RemoveAccess, ShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
  if (!top) return false;
  Walk walk{resetAttributes, progress};
  walk.RemoveObject(top.get(), listed);
  top.reset();
  return !Exists(path);
}

bool DeleteTree(const std::string& folder, bool resetAttributes,
                const std::function<bool()>& progress) {
  return RemoveTree(WithBackslash(folder, false), resetAttributes, progress);
}

bool HeldFolder::Remove(bool resetAttributes) {
  if (!handle_ || !Native().Ready()) return false;
  const std::string path = path_;
  const FileIdentity identity = identity_;
  const std::function<bool()> none;
  Walk walk{resetAttributes, none};
  walk.Empty(handle_.get());
  // The folder itself needs delete access, which the hold leaves to nobody, us included: let
  // go, and remove what the path names only when it is still the folder that was held (what
  // came into it meanwhile goes too).
  Release();
  UniqueFileHandle top(CreateFileA(path.c_str(), RemoveAccess, ShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
  FileIdentity found;
  if (top && IdentityOf(top.get(), found) && found == identity &&
      !(AttributesOf(top.get()) & FILE_ATTRIBUTE_REPARSE_POINT) && !IsLinkAt(path))
    walk.RemoveObject(top.get(), 0);
  top.reset();
  return !Exists(path);
}
