#include "util/safe_folder_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared_folder.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

class SafeFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = TempDir(true) + "ondrix_safe_folder";
    DeleteTree(root_, true);
    ASSERT_TRUE(ForceDirectories(root_));
    root_ += "\\";
  }
  void TearDown() override { DeleteTree(root_, true); }
  std::string root_;
};

std::vector<uint8_t> SecurityOf(const std::string& path) {
  DWORD needed = 0;
  const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  GetFileSecurityA(path.c_str(), what, nullptr, 0, &needed);
  std::vector<uint8_t> bytes(needed);
  if (needed == 0 || !GetFileSecurityA(path.c_str(), what, bytes.data(), needed, &needed))
    return {};
  return bytes;
}

std::vector<uint8_t> SidOf(WELL_KNOWN_SID_TYPE type) {
  std::vector<uint8_t> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = DWORD(sid.size());
  EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
  sid.resize(size);
  return sid;
}

std::vector<uint8_t> UserSid() {
  UniqueHandle token;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
  uint8_t buffer[512];
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size));
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  const uint8_t* bytes = static_cast<const uint8_t*>(sid);
  return std::vector<uint8_t>(bytes, bytes + GetLengthSid(sid));
}

struct Ace {
  BYTE type = 0, flags = 0;
  ACCESS_MASK mask = 0;
  std::vector<uint8_t> sid;
};

// The access list as stored: protection from inheritance and the entries in order.
bool ReadAcl(const std::string& path, bool& isProtected, std::vector<Ace>& aces) {
  std::vector<uint8_t> sd = SecurityOf(path);
  if (sd.empty()) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorDacl(sd.data(), &present, &acl, &defaulted) || !present || !acl ||
      !GetSecurityDescriptorControl(sd.data(), &control, &revision))
    return false;
  isProtected = control & SE_DACL_PROTECTED;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(acl, i, &raw)) return false;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    PSID sid = &allowed->SidStart;
    const uint8_t* bytes = static_cast<const uint8_t*>(sid);
    aces.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask,
                    std::vector<uint8_t>(bytes, bytes + GetLengthSid(sid))});
  }
  return true;
}

TEST_F(SafeFolderTest, CreatesOnlyNewFolders) {
  const std::string folder = root_ + "TEMP_12345";
  EXPECT_EQ(CreateOwnerOnlyFolder(folder), FolderCreation::Created);
  EXPECT_TRUE(DirectoryExists(folder));
  // Somebody's folder (or file) of that name is left alone and reported as taken.
  ASSERT_TRUE(WriteFileData(folder + "\\planted.exe", "x", 0, false));
  EXPECT_EQ(CreateOwnerOnlyFolder(folder), FolderCreation::Exists);
  EXPECT_TRUE(FileExists(folder + "\\planted.exe"));
  ASSERT_TRUE(WriteFileData(root_ + "TEMP_2", "x", 0, false));
  EXPECT_EQ(CreateOwnerOnlyFolder(root_ + "TEMP_2"), FolderCreation::Exists);
  // One step only: a missing parent is not made.
  EXPECT_EQ(CreateOwnerOnlyFolder(root_ + "missing\\TEMP_3"), FolderCreation::Failed);
  EXPECT_FALSE(DirectoryExists(root_ + "missing"));
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine keeps no access list of its own on files: it maps the one given at creation to Unix mode
// bits and reads back the user and SYSTEM (a folder made without a list also shows Everyone
// there). So everywhere: nobody else is granted anything and the user has full access; the
// exact list and its protection from inheritance only on Windows.
TEST_F(SafeFolderTest, GrantsTheUserSystemAndAdministratorsOnly) {
  const std::string folder = root_ + "TEMP_54321";
  ASSERT_EQ(CreateOwnerOnlyFolder(folder), FolderCreation::Created);
  bool isProtected = false;
  std::vector<Ace> aces;
  ASSERT_TRUE(ReadAcl(folder, isProtected, aces));
  const std::vector<uint8_t> user = UserSid();
  const std::vector<std::vector<uint8_t>> expected = {user, SidOf(WinLocalSystemSid),
                                                      SidOf(WinBuiltinAdministratorsSid)};
  bool userHasAll = false;
  for (const Ace& ace : aces) {
    EXPECT_EQ(ace.type, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_NE(std::find(expected.begin(), expected.end(), ace.sid), expected.end());
    userHasAll = userHasAll || (ace.sid == user && ace.mask == DWORD(FILE_ALL_ACCESS));
  }
  EXPECT_TRUE(userHasAll);
  if (UnderWine()) return;
  EXPECT_TRUE(isProtected);  // nothing inherited from the drive root
  ASSERT_EQ(aces.size(), expected.size());
  for (size_t i = 0; i < aces.size(); ++i) {
    EXPECT_EQ(aces[i].mask, DWORD(FILE_ALL_ACCESS)) << i;
    EXPECT_EQ(aces[i].flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << i;
    EXPECT_EQ(aces[i].sid, expected[i]) << i;
  }
}

}  // namespace

namespace {

class HeldFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = TempDir(true) + "ondrix_held_folder";
    RemoveTree(root_, true);
    ASSERT_EQ(CreateOwnerOnlyFolder(root_), FolderCreation::Created);
    root_ += "\\";
  }
  void TearDown() override { RemoveTree(root_, true); }
  std::string root_;
};

TEST_F(HeldFolderTest, NobodyCanRenameOrRemoveAHeldFolder) {
  HeldFolder held;
  const std::string folder = root_ + "work";
  ASSERT_EQ(held.Create(folder), FolderCreation::Created);
  EXPECT_EQ(HeldFolder().Create(folder), FolderCreation::Exists);
  EXPECT_TRUE(held.IsAt(folder));
  EXPECT_FALSE(MoveFileA(folder.c_str(), (root_ + "moved").c_str()));
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  // Files inside are ours to make and remove as usual.
  UniqueFileHandle file = CreateNewFile(folder + "\\a.txt", GENERIC_WRITE, 0);
  ASSERT_TRUE(file);
  file.reset();
  EXPECT_TRUE(DeleteFileA((folder + "\\a.txt").c_str()));
  // Let go, the folder can be swapped; the path then no longer names the folder once held.
  FileIdentity before;
  ASSERT_TRUE(IdentityOf(held.Handle(), before));
  held.Release();
  ASSERT_TRUE(MoveFileA(folder.c_str(), (root_ + "moved").c_str()));
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  EXPECT_FALSE(IsSameFileAt(folder, before));
  EXPECT_TRUE(IsSameFileAt(root_ + "moved", before));
}

// Another run (a second setup with the same workspace name) cannot empty the folder while it is
// held.
TEST_F(HeldFolderTest, AHeldFolderIsNotEmptiedByOthers) {
  HeldFolder held;
  const std::string folder = root_ + "running";
  ASSERT_EQ(held.Create(folder), FolderCreation::Created);
  ASSERT_TRUE(WriteFileData(folder + "\\engine.exe", "x", 0, false));
  EXPECT_FALSE(RemoveTree(folder, true));
  EXPECT_TRUE(FileExists(folder + "\\engine.exe"));
}

TEST_F(HeldFolderTest, RemovesItsTreeThroughTheHeldHandle) {
  HeldFolder held;
  const std::string folder = root_ + "tree";
  ASSERT_EQ(held.Create(folder), FolderCreation::Created);
  ASSERT_TRUE(ForceDirectories(folder + "\\a\\b"));
  ASSERT_TRUE(WriteFileData(folder + "\\a\\b\\deep.txt", "x", 0, false));
  ASSERT_TRUE(WriteFileData(folder + "\\ro.txt", "x", 0, false));
  ASSERT_TRUE(SetFileAttributesA((folder + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(held.Remove(true));
  EXPECT_FALSE(held.IsHeld());
  EXPECT_FALSE(DirectoryExists(folder));
}

TEST_F(HeldFolderTest, HoldsOnlyAnExistingPlainFolder) {
  HeldFolder held;
  EXPECT_FALSE(held.Hold(root_ + "missing"));
  ASSERT_TRUE(WriteFileData(root_ + "file", "x", 0, false));
  EXPECT_FALSE(held.Hold(root_ + "file"));
  ASSERT_TRUE(CreateDirectoryA((root_ + "plain").c_str(), nullptr));
  EXPECT_TRUE(held.Hold(root_ + "plain"));
  EXPECT_EQ(held.Path(), root_ + "plain");
}

// A folder an earlier run left is held again only when it is provably ours; otherwise nothing
// is held, and what stands there is left as it is.
TEST_F(HeldFolderTest, HoldsAnEarlierFolderOnlyWhenItIsOurs) {
  const std::string own = root_ + "own", shared = root_ + "shared", file = root_ + "file";
  ASSERT_EQ(CreateOwnerOnlyFolder(own), FolderCreation::Created);
  ASSERT_EQ(CreateOwnerOnlyFolder(shared), FolderCreation::Created);
  ASSERT_TRUE(shared_folder::OpenToEveryone(shared));
  ASSERT_TRUE(WriteFileData(file, "x", 0, false));
  struct Case {
    std::string path;
    bool held;
  };
  const Case cases[] = {{own, true}, {shared, false}, {file, false}, {root_ + "missing", false}};
  for (const Case& c : cases) {
    HeldFolder held;
    EXPECT_EQ(held.HoldOwn(c.path), c.held) << c.path;
    EXPECT_EQ(held.IsHeld(), c.held) << c.path;
    if (c.held) {
      EXPECT_FALSE(MoveFileA(c.path.c_str(), (root_ + "moved").c_str())) << "renamed while held";
    }
  }
  EXPECT_TRUE(DirectoryExists(shared));
}

TEST_F(HeldFolderTest, NewFilesNeverOpenAnExistingOne) {
  ASSERT_TRUE(WriteFileData(root_ + "planted.exe", "planted", 0, false));
  EXPECT_FALSE(CreateNewFile(root_ + "planted.exe", GENERIC_WRITE, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFilePart(root_ + "planted.exe", 0, false, 0), "planted");
}

// A file somebody holds open without delete sharing stays, and so does its folder; the rest
// of the tree goes.
TEST_F(HeldFolderTest, RemoveTreeLeavesWhatIsHeldOpen) {
  const std::string tree = root_ + "busy";
  ASSERT_TRUE(ForceDirectories(tree + "\\inner"));
  ASSERT_TRUE(WriteFileData(tree + "\\inner\\held.txt", "x", 0, false));
  ASSERT_TRUE(WriteFileData(tree + "\\free.txt", "x", 0, false));
  UniqueFileHandle holder(CreateFileA((tree + "\\inner\\held.txt").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(RemoveTree(tree, true));
  EXPECT_TRUE(FileExists(tree + "\\inner\\held.txt"));
  EXPECT_FALSE(FileExists(tree + "\\free.txt"));
  holder.reset();
  EXPECT_TRUE(RemoveTree(tree, true));
  EXPECT_FALSE(RemoveTree(tree, true));  // nothing there: false
}

TEST_F(HeldFolderTest, SafeParents) {
  EXPECT_TRUE(IsSafeParentFolder("C:\\"));
  EXPECT_TRUE(IsSafeParentFolder("C:"));
  const std::string own = root_ + "own";
  ASSERT_EQ(CreateOwnerOnlyFolder(own), FolderCreation::Created);
  EXPECT_TRUE(IsSafeParentFolder(own));
  EXPECT_TRUE(IsOwnFolder(own));
  EXPECT_FALSE(IsSafeParentFolder(root_ + "missing"));
  ASSERT_TRUE(WriteFileData(root_ + "file", "x", 0, false));
  EXPECT_FALSE(IsSafeParentFolder(root_ + "file"));
  // Wine keeps this much of an access list: what Everyone may do, as the folder's mode bits.
  const std::string shared = root_ + "shared";
  ASSERT_TRUE(CreateDirectoryA(shared.c_str(), nullptr));
  if (UnderWine()) {
    EXPECT_TRUE(IsSafeParentFolder(shared));  // others may only read it there
  }
  ASSERT_TRUE(shared_folder::OpenToEveryone(shared));
  EXPECT_FALSE(IsSafeParentFolder(shared));
  EXPECT_TRUE(KeepsAccessLists("C:\\"));
}

// A partial file is continued only when nothing else leads to it and nobody else may write it.
TEST_F(HeldFolderTest, OnlyAPlainFileNobodyElseCanChangeIsContinued) {
  const std::string own = root_ + "own";
  ASSERT_EQ(CreateOwnerOnlyFolder(own), FolderCreation::Created);
  const std::string plain = own + "\\plain.part", linked = own + "\\linked.part",
                    shared = own + "\\shared.part";
  for (const std::string& file : {plain, linked, shared})
    ASSERT_TRUE(WriteFileData(file, "part", 0, false));
  ASSERT_TRUE(CreateHardLinkA((root_ + "second-name").c_str(), linked.c_str(), nullptr));
  ASSERT_TRUE(shared_folder::OpenToEveryone(shared));
  struct Case {
    std::string path;
    bool expected;
  };
  const Case cases[] = {{plain, true}, {linked, false}, {shared, false}, {own, false}};
  for (const Case& c : cases) {
    UniqueFileHandle h(CreateFileA(c.path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
    ASSERT_TRUE(h) << c.path;
    EXPECT_EQ(IsSafeToContinueFile(h.get(), c.path), c.expected) << c.path;
  }
}

}  // namespace
