// Owner-only folders, held folders, new files and the facts the safety decisions need.
#include "util/safe_folder_win32.h"

#include <aclapi.h>
#include <wincrypt.h>

#include <vector>

namespace {

using Sid = std::vector<uint8_t>;

Sid CopySid(PSID sid) {
  if (!sid || !IsValidSid(sid)) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  return Sid(bytes, bytes + GetLengthSid(sid));
}

// The token's user (TokenUser) or the owner it gives new objects (TokenOwner: the
// Administrators group for an elevated administrator); empty on failure.
Sid TokenSid(TOKEN_INFORMATION_CLASS which) {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  DWORD needed = 0;
  GetTokenInformation(token.get(), which, nullptr, 0, &needed);
  if (needed < sizeof(PSID) || needed > 4096) return {};
  std::vector<uint8_t> buffer(needed);
  if (!GetTokenInformation(token.get(), which, buffer.data(), needed, &needed)) return {};
  // TOKEN_USER and TOKEN_OWNER both start with the SID pointer.
  PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
  return CopySid(sid);
}

Sid WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  Sid sid(SECURITY_MAX_SID_SIZE);
  DWORD size = DWORD(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

bool IsTrusted(PSID sid) {
  static const std::vector<Sid> trusted = {TokenSid(TokenUser), TokenSid(TokenOwner),
                                           WellKnownSid(WinLocalSystemSid),
                                           WellKnownSid(WinBuiltinAdministratorsSid)};
  Sid wanted = CopySid(sid);
  if (wanted.empty()) return false;
  for (const Sid& s : trusted)
    if (s == wanted) return true;
  return false;
}

// Full access for each SID, passed on to the files and folders created inside.
bool BuildAcl(const std::vector<Sid>& sids, std::vector<uint8_t>& acl) {
  DWORD size = sizeof(ACL);
  for (const Sid& sid : sids) {
    if (sid.empty()) return false;
    size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + DWORD(sid.size());
  }
  acl.assign((size + 3) & ~3u, 0);
  PACL list = reinterpret_cast<PACL>(acl.data());
  if (!InitializeAcl(list, DWORD(acl.size()), ACL_REVISION)) return false;
  for (const Sid& sid : sids) {
    if (!AddAccessAllowedAceEx(list, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               FILE_ALL_ACCESS, PSID(sid.data())))
      return false;
  }
  return true;
}

// Opens what is at path itself, never what a link there points to (on Windows; Wine follows
// a Unix link, which IsLinkHandle therefore also asks of the path).
UniqueFileHandle OpenNoFollow(const std::string& path, DWORD access, DWORD share) {
  return UniqueFileHandle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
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

bool IsFolderHandle(HANDLE handle) {
  DWORD attributes = 0;
  return HandleAttributes(handle, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// No delete access of our own: a program's current folder, and every listing of the folder,
// is opened without delete sharing, and would be refused. Others may read and write inside,
// but nobody may open the folder to rename or remove it.
constexpr DWORD HoldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                             READ_CONTROL | SYNCHRONIZE;
constexpr DWORD HoldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Owner and access list of an open folder, as facts for IsSafeParent.
bool ReadFacts(HANDLE handle, FolderFacts& facts) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  facts.OwnerTrusted = IsTrusted(owner);
  facts.HasAccessList = dacl != nullptr;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) continue;
    auto* header = static_cast<ACE_HEADER*>(raw);
    AccessEntryFacts entry;
    entry.Allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    entry.InheritOnly = header->AceFlags & INHERIT_ONLY_ACE;
    if (entry.Allows) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(raw);
      entry.Mask = allowed->Mask;
      entry.Trusted = IsTrusted(&allowed->SidStart);
    } else if (header->AceType != ACCESS_DENIED_ACE_TYPE) {
      // An entry kind we do not read (object or callback entries) may grant anything.
      entry.Allows = true;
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
  identity.Index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool IsSameFileAt(const std::string& path, const FileIdentity& identity) {
  UniqueFileHandle h = OpenNoFollow(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ |
                                                                    FILE_SHARE_WRITE |
                                                                    FILE_SHARE_DELETE);
  FileIdentity found;
  return h && !IsLinkHandle(h.get(), path) && IdentityOf(h.get(), found) && found == identity;
}

FolderCreation CreateOwnerOnlyFolder(const std::string& path) {
  std::vector<uint8_t> acl;
  if (!BuildAcl({TokenSid(TokenUser), WellKnownSid(WinLocalSystemSid),
                 WellKnownSid(WinBuiltinAdministratorsSid)},
                acl))
    return FolderCreation::Failed;
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return FolderCreation::Failed;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  if (CreateDirectoryA(path.c_str(), &attributes)) return FolderCreation::Created;
  DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FolderCreation::Exists
                                                                     : FolderCreation::Failed;
}

FolderCreation HeldFolder::Create(const std::string& path) {
  Release();
  FolderCreation created = CreateOwnerOnlyFolder(path);
  if (created != FolderCreation::Created) return created;
  // Between the creation and the open only this user, SYSTEM and the Administrators could
  // have touched the folder; the open still refuses anything that is not a plain folder.
  return Hold(path) ? FolderCreation::Created : FolderCreation::Failed;
}

bool HeldFolder::Hold(const std::string& path) {
  Release();
  UniqueFileHandle h = OpenNoFollow(path, HoldAccess, HoldShare);
  FileIdentity identity;
  if (!h || IsLinkHandle(h.get(), path) || !IsFolderHandle(h.get()) ||
      !IdentityOf(h.get(), identity))
    return false;
  handle_ = std::move(h);
  path_ = path;
  identity_ = identity;
  return true;
}

bool HeldFolder::IsAt(const std::string& path) const {
  return handle_ && IsSameFileAt(path, identity_);
}

void HeldFolder::Release() {
  handle_.reset();
  path_.clear();
  identity_ = FileIdentity{};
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
  UniqueFileHandle h = OpenNoFollow(path, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  FolderFacts facts;
  return h && !IsLinkHandle(h.get(), path) && IsFolderHandle(h.get()) &&
         ReadFacts(h.get(), facts) && facts.OwnerTrusted;
}

bool IsSafeParentFolder(const std::string& path) {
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
  return ReadFacts(file, facts) &&
         IsSafeToContinue(facts, info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY,
                          info.nNumberOfLinks);
}

bool KeepsAccessLists(const std::string& root) {
  DWORD serial = 0, longest = 0, flags = 0;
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
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return uint32_t(counter.QuadPart) ^ uint32_t(counter.QuadPart >> 32) ^ GetTickCount() ^
         (GetCurrentProcessId() << 16);
}
