// Removal of folder trees by handle. Each folder is listed through its own open handle and each
// entry is opened relative to that handle, so a name swapped for a link after the listing is
// still seen for what it is; a link is removed and never entered. The native calls that open
// relative to a handle are bound from ntdll, which every process has loaded.
#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

#include "util/files_win32.h"
#include "util/native_files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
#include "util/text.h"
#include "util/function_ref.h"

namespace {

constexpr ULONG OpenReparsePoint = 0x00200000;   // FILE_OPEN_REPARSE_POINT
constexpr ULONG SynchronousIo = 0x00000020;      // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG OpenForBackup = 0x00004000;      // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG DeleteOnClose = 0x00001000;      // FILE_DELETE_ON_CLOSE
constexpr ULONG DirectoryOnly = 0x00000001;      // FILE_DIRECTORY_FILE
constexpr ULONG FileOnly = 0x00000040;           // FILE_NON_DIRECTORY_FILE
constexpr NTSTATUS NoMoreFiles = NTSTATUS(0x80000006L);
constexpr NTSTATUS CannotDelete = NTSTATUS(0xC0000121L);
constexpr NTSTATUS NotEmpty = NTSTATUS(0xC0000101L);
constexpr auto BasicClass = FILE_INFORMATION_CLASS(4);         // FileBasicInformation
constexpr DWORD RemoveAccess = DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES |
                               FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder whose every entry went may still list entries whose removal waits for a last handle
// elsewhere (a virus scanner, an indexer: Windows before its POSIX-style deletion keeps such a
// name until then). Its own removal is tried again meanwhile, for at most this long.
constexpr int64_t PendingRetryMs = 10;
constexpr int PendingRetries = 25;

// All four are needed: a tree is removed by handle or not at all.
bool NativeReady() {
  const TNativeFileCalls& c = NativeFileCalls();
  return c.Open && c.QueryDirectory && c.QueryInformation && c.SetInformation;
}

struct Entry {
  std::wstring Name;
  DWORD Attributes = 0;
};

bool IsDots(const std::wstring& name) { return name == L"." || name == L".."; }

// The entries of the folder the handle identifies, "." and ".." left out, each with the
// attributes the listing gives.
bool ListEntries(HANDLE folder, std::vector<Entry>& entries) {
  std::string buffer(65536, '\0');  // a heap block: aligned for the records
  IO_STATUS_BLOCK io{};
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    NTSTATUS status = NativeFileCalls().QueryDirectory(
        folder, nullptr, nullptr, nullptr, &io, buffer.data(), ULONG(buffer.size()),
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

// Opens the entry itself relative to the folder's handle: a link there is opened as the link,
// never as what it points to. How the open went is left in status.
UniqueFileHandle OpenChild(HANDLE folder, const std::wstring& name, ULONG options,
                           NTSTATUS& status) {
  UNICODE_STRING text;
  text.Length = text.MaximumLength = USHORT(name.size() * sizeof(WCHAR));
  text.Buffer = const_cast<PWSTR>(name.c_str());
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE child = nullptr;
  status = name.size() > 32767 / sizeof(WCHAR)
               ? NTSTATUS(0xC0000033L)  // STATUS_OBJECT_NAME_INVALID
               : NativeFileCalls().Open(&child, RemoveAccess, &object, &io, ShareAll,
                               options | OpenReparsePoint | SynchronousIo | OpenForBackup);
  return status < 0 ? UniqueFileHandle() : UniqueFileHandle(child);
}

struct BasicInformation {
  LARGE_INTEGER Created, Accessed, Written, Changed;  // zero when set: left as they are
  ULONG Attributes;
  ULONG Padding;
};

// What the handle itself reports, in one query; 0 when it cannot tell.
DWORD AttributesOf(HANDLE handle) {
  BasicInformation basic{};
  IO_STATUS_BLOCK io{};
  return NativeFileCalls().QueryInformation(handle, &io, &basic, sizeof basic, BasicClass) >= 0
             ? basic.Attributes
             : 0;
}

void MakeWritable(HANDLE handle) {
  BasicInformation basic{};
  basic.Attributes = FILE_ATTRIBUTE_NORMAL;
  IO_STATUS_BLOCK io{};
  NativeFileCalls().SetInformation(handle, &io, &basic, sizeof basic, BasicClass);
}

// Removes one opened object that the listing or its handle shows to be a link. Only a handle
// that itself reports the link may be marked: where the open followed the link (Wine, for a
// Unix link) it would be the target's handle, and the link stays.
void RemoveLink(HANDLE handle) {
  if (AttributesOf(handle) & FILE_ATTRIBUTE_REPARSE_POINT) MarkDeleted(handle);
}

struct Walk {
  bool ResetAttributes;
  FunctionRef<bool()> Progress;
  bool Stopped = false;

  bool RemoveObject(HANDLE handle, DWORD listedAttributes);
  bool Empty(HANDLE folder);
  bool RemoveEntry(HANDLE folder, const Entry& entry);
  bool RemoveFile(HANDLE folder, const Entry& entry);
  bool RemoveFolder(HANDLE folder, const Entry& entry);
  bool RemoveEmptied(HANDLE handle, bool emptied);
};

// True when the object is marked for removal (what was inside it too).
bool Walk::RemoveObject(HANDLE handle, DWORD listedAttributes) {
  DWORD attributes = AttributesOf(handle);
  if ((listedAttributes | attributes) & FILE_ATTRIBUTE_REPARSE_POINT) {
    RemoveLink(handle);
    return true;
  }
  bool emptied = !(attributes & FILE_ATTRIBUTE_DIRECTORY) || Empty(handle);
  if (ResetAttributes) MakeWritable(handle);
  return RemoveEmptied(handle, emptied);
}

// Marks a folder (or file) whose contents all went. A folder that still lists entries whose
// removal is pending elsewhere is tried again for a moment; one that keeps what could not be
// removed is not waited for.
bool Walk::RemoveEmptied(HANDLE handle, bool emptied) {
  NTSTATUS status = MarkDeleted(handle);
  for (int i = 0; emptied && status == NotEmpty && i < PendingRetries; ++i) {
    WaitYield(0, PendingRetryMs);
    status = MarkDeleted(handle);
  }
  return status >= 0;
}

// True when every entry was removed.
bool Walk::Empty(HANDLE folder) {
  std::vector<Entry> entries;
  bool all = ListEntries(folder, entries);
  for (const Entry& entry : entries) {
    if (Stopped) return false;
    all = RemoveEntry(folder, entry) && all;
  }
  return all;
}

bool Walk::RemoveEntry(HANDLE folder, const Entry& entry) {
  if (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    NTSTATUS status = 0;
    UniqueFileHandle link = OpenChild(folder, entry.Name, 0, status);
    if (link) RemoveLink(link.get());
    return bool(link);
  }
  return entry.Attributes & FILE_ATTRIBUTE_DIRECTORY ? RemoveFolder(folder, entry)
                                                     : RemoveFile(folder, entry);
}

// A plain file goes with one open that deletes it on close: no query, no mark of its own. The
// open takes the name itself and only a file: swapped since the listing for a link, it is the
// link that goes; swapped for a folder, nothing is opened. A read-only file refuses such an
// open; it is made writable first when asked to, and otherwise stays, as does one held open by
// somebody without delete sharing.
bool Walk::RemoveFile(HANDLE folder, const Entry& entry) {
  NTSTATUS status = CannotDelete;
  if (!(entry.Attributes & FILE_ATTRIBUTE_READONLY)) {
    if (OpenChild(folder, entry.Name, FileOnly | DeleteOnClose, status)) return true;
  }
  if (status != CannotDelete || !ResetAttributes) return false;
  UniqueFileHandle file = OpenChild(folder, entry.Name, FileOnly, status);
  if (!file) return false;
  MakeWritable(file.get());
  return MarkDeleted(file.get()) >= 0;
}

// The folder is asked once what it is: where the open followed a link (Wine, for a Unix link put
// there since the listing) the handle tells, and the link is not entered. Messages are
// dispatched and the progress told after each folder, as the walk can take long.
bool Walk::RemoveFolder(HANDLE folder, const Entry& entry) {
  NTSTATUS status = 0;
  UniqueFileHandle child = OpenChild(folder, entry.Name, DirectoryOnly, status);
  if (!child) return false;
  bool removed = RemoveObject(child.get(), entry.Attributes);
  child.reset();
  PumpPending();
  if (Progress && !Progress()) Stopped = true;
  return removed;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool RemoveTree(const std::string& path, bool resetAttributes, FunctionRef<bool()> progress) {
  DWORD listed = GetFileAttributesA(path.c_str());
  if (path.empty() || listed == INVALID_FILE_ATTRIBUTES || !NativeReady()) return false;
  UniqueFileHandle top = OpenExisting(path, RemoveAccess, ShareAll,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!top) return false;
  Walk walk{resetAttributes, progress};
  walk.RemoveObject(top.get(), listed);
  top.reset();
  return !Exists(path);
}

bool DeleteTree(const std::string& folder, bool resetAttributes,
                FunctionRef<bool()> progress) {
  return RemoveTree(WithBackslash(folder, false), resetAttributes, progress);
}

bool HeldFolder::Remove(bool resetAttributes) {
  if (!handle_ || !NativeReady()) return false;
  const std::string path = path_;
  const FileIdentity identity = identity_;
  Walk walk{resetAttributes, nullptr};
  walk.Empty(handle_.get());
  // The folder itself needs delete access, which the hold leaves to nobody, us included: let
  // go, and remove what the path names only when it is still the folder that was held (what
  // came into it meanwhile goes too).
  Release();
  UniqueFileHandle top = OpenExisting(path, RemoveAccess, ShareAll,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  FileIdentity found;
  if (top && IdentityOf(top.get(), found) && found == identity &&
      !(AttributesOf(top.get()) & FILE_ATTRIBUTE_REPARSE_POINT) && !IsLinkAt(path))
    walk.RemoveObject(top.get(), 0);
  top.reset();
  return !Exists(path);
}
