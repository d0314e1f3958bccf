// The running program's own file held from the start: which file counts as the running image,
// what the hold prevents, and the copies made through it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "package/own_file_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

class OwnFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = TempDir(true) + "ondrix_own_file";
    DeleteTree(root_, true);
    ASSERT_TRUE(ForceDirectories(root_));
    root_ += "\\";
    ASSERT_NE(OwnFile(), INVALID_HANDLE_VALUE);
  }
  void TearDown() override { DeleteTree(root_, true); }
  static UniqueFileHandle OpenForReading(const std::string& path) {
    return UniqueFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  std::string root_;
};

TEST_F(OwnFileTest, OnlyTheRunningImageItselfCounts) {
  const HMODULE image = GetModuleHandleA(nullptr);
  // A byte-for-byte copy has the very same headers: it is still another file.
  const std::string copy = root_ + "copy.exe";
  ASSERT_TRUE(CopyFileA(ExeFile().c_str(), copy.c_str(), FALSE));
  UniqueFileHandle other = OpenForReading(copy);
  ASSERT_TRUE(other);
  EXPECT_FALSE(IsImageOf(other.get(), image));
  EXPECT_TRUE(IsImageOf(OwnFile(), image));
  // Another program's file: differs from the first bytes on.
  UniqueFileHandle kernel = OpenForReading(SystemDir(true) + "kernel32.dll");
  ASSERT_TRUE(kernel);
  EXPECT_FALSE(IsImageOf(kernel.get(), image));
}

TEST_F(OwnFileTest, TheHeldFileCanNeitherBeRenamedNorChanged) {
  const std::string self = ExeFile();
  EXPECT_FALSE(MoveFileA(self.c_str(), (root_ + "renamed.exe").c_str()));
  EXPECT_TRUE(FileExists(self));
  UniqueFileHandle writer(CreateFileA(self.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(writer);
  EXPECT_TRUE(IsOwnFilePath(UpperCase(self)));
  EXPECT_FALSE(IsOwnFilePath(root_ + ExtractFileName(self)));
}

TEST_F(OwnFileTest, CopiesComeFromTheHeldFile) {
  const std::string target = root_ + "Y_copy.exe";
  ASSERT_TRUE(CopyOwnFileTo(target, true));
  EXPECT_EQ(ReadFilePart(target, uint64_t(1) << 30, false, 0),
            ReadOwnFile(uint64_t(1) << 30));
  EXPECT_EQ(FileDosDateTime(target), OwnFileDosDateTime());
  // Created new: never over what is already there.
  ASSERT_TRUE(WriteFileData(root_ + "taken.exe", "planted", 0, false));
  EXPECT_FALSE(CopyOwnFileTo(root_ + "taken.exe", true));
  EXPECT_EQ(ReadFilePart(root_ + "taken.exe", 100, false, 0), "planted");
  EXPECT_TRUE(CopyOwnFileTo(root_ + "taken.exe", false));
  EXPECT_EQ(FileSize64(root_ + "taken.exe"), FileSize64(ExeFile()));
}

}  // namespace
