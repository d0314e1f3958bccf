// Owner-only folders, held folders, new files and the facts the safety decisions need.
#include "util/safe_folder_win32.h"

#include <aclapi.h>
#include <wincrypt.h>

#include <vector>

#include "util/create_held_folder_win32.h"
#include "util/folder_security_win32.h"
#include "util/token_rights_win32.h"

namespace {

// Opens what is at path itself, never what a link there points to (on Windows; Wine follows
// a Unix link, which IsLinkHandle therefore also asks of the path).
UniqueFileHandle OpenNoFollow(const std::string& path, DWORD access, DWORD share) {
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFile open a folder at all, and
  // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself rather than its target.
  return OpenExisting(path, access, share,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
}

bool HandleAttributes(HANDLE handle, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

bool IsLinkHandle(HANDLE handle, const std::string& path) {
  DWORD attributes = 0;
  if (!HandleAttributes(handle, attributes)) return true;  // unknown counts as unsafe
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || IsLinkAt(path);
}

// A handle whose attributes cannot be read counts as no folder.
bool IsFolderHandle(HANDLE handle) {
  DWORD attributes = 0;
  return HandleAttributes(handle, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// No delete access of our own: a program's current folder, and every listing of the folder,
// is opened without delete sharing, and would be refused. Others may read and write inside,
// but nobody may open the folder to rename or remove it.
constexpr DWORD HoldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                             READ_CONTROL | SYNCHRONIZE;
// While a hold is open, any later open that asks for delete access, as a rename or removal does,
// fails with a sharing violation.
constexpr DWORD HoldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Owner and access list of an open folder, as facts for IsSafeParent.
bool ReadFacts(HANDLE handle, FolderFacts& facts) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // owner and dacl point into descriptor, which GetSecurityInfo allocates, so everything is copied
  // into facts before LocalFree. On failure, facts are left as they were.
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const TFolderRights rights = CurrentFolderRights();
  facts.OwnerTrusted = IsTrustedSid(owner, rights);
  // A null list leaves HasAccessList false, which IsSafeParent refuses, and the loop then reads
  // nothing.
  facts.HasAccessList = dacl != nullptr;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) continue;
    auto* header = static_cast<ACE_HEADER*>(raw);
    AccessEntryFacts entry;
    entry.Allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    entry.InheritOnly = header->AceFlags & INHERIT_ONLY_ACE;
    // Only allowing entries have their mask and party read. A denying entry keeps Allows false and
    // Mask 0, so IsSafeParent skips it.
    if (entry.Allows) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(raw);
      entry.Mask = allowed->Mask;
      entry.Trusted = IsTrustedSid(&allowed->SidStart, rights);
    } else if (header->AceType != ACCESS_DENIED_ACE_TYPE) {
      // An entry kind we do not read (object or callback entries) may grant anything.
      entry.Allows = true;
      // Allowing, untrusted and carrying every change right: this entry alone makes IsSafeParent
      // refuse the folder.
      entry.Mask = FolderChangeRights;
    }
    facts.Entries.push_back(entry);
  }
  LocalFree(descriptor);
  return true;
}

}  // namespace

bool IdentityOf(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity.Volume = info.dwVolumeSerialNumber;
  // The two index halves are joined, so high 0x1 and low 0x2 give 0x100000002.
  identity.Index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool IsSameFileAt(const std::string& path, const FileIdentity& identity) {
  // Full sharing lets the check open the file even while other handles hold it with write or
  // delete access.
  UniqueFileHandle h = OpenNoFollow(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ |
                                                                    FILE_SHARE_WRITE |
                                                                    FILE_SHARE_DELETE);
  FileIdentity found;
  // False when nothing can be opened at path, when a link stands there, or when a file with
  // another volume serial or index does.
  return h && !IsLinkHandle(h.get(), path) && IdentityOf(h.get(), found) && found == identity;
}

FolderCreation CreateOwnerOnlyFolder(const std::string& path) {
  TFolderSecurity security;
  if (!security.Build(CurrentFolderRights())) return FolderCreation::Failed;
  if (CreateDirectoryA(path.c_str(), security.Attributes())) return FolderCreation::Created;
  DWORD error = GetLastError();
  // Either code means the name is taken and gives Exists; any other error gives Failed.
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FolderCreation::Exists
                                                                     : FolderCreation::Failed;
}

FolderCreation HeldFolder::Create(const std::string& path) {
  // Release comes first: what was held before is let go, and a failed creation leaves nothing
  // held.
  Release();
  TFolderSecurity security;
  if (!security.Build(CurrentFolderRights())) return FolderCreation::Failed;
  // Created and opened in one step: nobody can put anything else at the name in between.
  UniqueFileHandle h;
  FolderCreation created = CreateAndOpenFolder(path, security.Attributes(), HoldAccess,
                                               HoldShare, h);
  FileIdentity identity;
  if (created != FolderCreation::Created) return created;
  // Should the identity not be read, the folder just created stays on disk unheld, as h closes on
  // return.
  if (!IdentityOf(h.get(), identity)) return FolderCreation::Failed;
  handle_ = std::move(h);
  path_ = path;
  identity_ = identity;
  return FolderCreation::Created;
}

bool HeldFolder::Hold(const std::string& path) {
  Release();
  UniqueFileHandle h = OpenNoFollow(path, HoldAccess, HoldShare);
  FileIdentity identity;
  // A link is refused even when it leads to a folder, since the handle opened is the link itself.
  if (!h || IsLinkHandle(h.get(), path) || !IsFolderHandle(h.get()) ||
      !IdentityOf(h.get(), identity))
    return false;
  handle_ = std::move(h);
  path_ = path;
  identity_ = identity;
  return true;
}

bool HeldFolder::HoldOwn(const std::string& path) {
  if (!Hold(path)) return false;
  // IsSafeParentFolder opens the path anew, so IsAt then confirms that the folder it checked is
  // the one held.
  if (IsSafeParentFolder(path) && IsAt(path)) return true;
  Release();
  return false;
}

bool HeldFolder::IsAt(const std::string& path) const {
  // This compares the held identity, not path_, so any path naming the same folder passes; it is
  // false when nothing is held.
  return handle_ && IsSameFileAt(path, identity_);
}

void HeldFolder::Release() {
  handle_.reset();
  path_.clear();
  identity_ = FileIdentity{};
}

UniqueFileHandle OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags) {
  return UniqueFileHandle(
      CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
}

UniqueFileHandle CreateNewFile(const std::string& path, DWORD access, DWORD share) {
  return UniqueFileHandle(CreateFileA(path.c_str(), access, share, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
}

bool IsLinkAt(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsOwnFolder(const std::string& path) {
  // READ_CONTROL is what lets ReadFacts read the owner and access list through the handle.
  UniqueFileHandle h = OpenNoFollow(path, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  FolderFacts facts;
  // Only the owner decides here; the access entries are read but, unlike in IsSafeParentFolder,
  // not judged.
  return h && !IsLinkHandle(h.get(), path) && IsFolderHandle(h.get()) &&
         ReadFacts(h.get(), facts) && facts.OwnerTrusted;
}

bool IsSafeParentFolder(const std::string& path) {
  // A drive root, written as letter and colon with or without a trailing backslash ("D:" or
  // "D:\"), passes without anything being opened.
  if ((path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':') return true;
  UniqueFileHandle h = OpenNoFollow(path, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!h || !IsFolderHandle(h.get())) return false;
  FolderFacts facts;
  facts.IsLink = IsLinkHandle(h.get(), path);
  return ReadFacts(h.get(), facts) && IsSafeParent(facts);
}

bool IsSafeToContinueFile(HANDLE file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  FolderFacts facts;
  facts.IsLink = IsLinkHandle(file, path);
  // The directory bit goes in as a bool and nNumberOfLinks as the link count, so a file with a
  // second hard link fails.
  return ReadFacts(file, facts) &&
         IsSafeToContinue(facts, info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY,
                          info.nNumberOfLinks);
}

bool KeepsAccessLists(const std::string& root) {
  DWORD serial = 0, longest = 0, flags = 0;
  // Asking about a drive without media would otherwise show a system error box; the previous mode
  // is restored right after.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  BOOL ok = GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, &longest, &flags, nullptr, 0);
  SetErrorMode(oldMode);
  return ok && (flags & FILE_PERSISTENT_ACLS);
}

uint32_t RandomWord() {
  uint32_t word = 0;
  HCRYPTPROV provider = 0;
  if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    bool ok = CryptGenRandom(provider, sizeof word, reinterpret_cast<BYTE*>(&word));
    CryptReleaseContext(provider, 0);
    if (ok) return word;
  }
  // This is reached when the provider cannot be acquired or gives no bytes.
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Both counter halves, the tick count and the process id shifted into the upper half are mixed
  // by XOR.
  return uint32_t(counter.QuadPart) ^ uint32_t(counter.QuadPart >> 32) ^ GetTickCount() ^
         (GetCurrentProcessId() << 16);
}
