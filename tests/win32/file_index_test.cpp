#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

UniqueFileHandle OpenRead(const std::string& path) {
  return UniqueFileHandle(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
}

// The index asked alone is the one the full identity holds: for the file a handle was created
// with, for another handle of the same file, and not for another file.
TEST(FileIndex, IsTheIndexOfTheFullIdentity) {
  const std::string root = TempDir(true) + "ondrix_file_index";
  DeleteTree(root, true);
  ASSERT_TRUE(ForceDirectories(root));
  UniqueFileHandle first = CreateNewFile(root + "\\a.txt", GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_TRUE(first);
  ASSERT_TRUE(WriteFileData(root + "\\b.txt", "b", 0, false));
  UniqueFileHandle again = OpenRead(root + "\\a.txt");
  UniqueFileHandle other = OpenRead(root + "\\b.txt");
  ASSERT_TRUE(again && other);

  FileIdentity full;
  uint64_t created = 0, reopened = 0, different = 0;
  ASSERT_TRUE(IdentityOf(first.get(), full));
  ASSERT_TRUE(FileIndexOf(first.get(), created));
  ASSERT_TRUE(FileIndexOf(again.get(), reopened));
  ASSERT_TRUE(FileIndexOf(other.get(), different));
  EXPECT_EQ(created, full.Index);
  EXPECT_EQ(reopened, full.Index);
  EXPECT_NE(different, full.Index);
  uint64_t none = 7;
  EXPECT_FALSE(FileIndexOf(nullptr, none));
  EXPECT_EQ(none, 7u);

  first.reset();
  again.reset();
  other.reset();
  EXPECT_TRUE(DeleteTree(root, true));
}

}  // namespace
