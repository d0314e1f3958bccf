/*
 * Checks the file helpers on a fresh folder under the temp directory: writing, appending and DOS
 * timestamps, chunked writes with progress and cancel, partial reads, folder creation, size by
 * mask, deletion by mask and by tree, searches in trees and on drives, free disk space and the
 * refusal to eject a non-CD drive. FilesTest creates the folder before each test and deletes it
 * afterwards, and Put places files in it with optional attributes.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
  // Leftovers from an earlier run are removed first so each test starts empty. The trailing
  // backslash lets tests append relative names directly.
  void SetUp() override {
    root_ = TempDir(true) + "ondrix_util_files";
    DeleteTree(root_, true);
    ASSERT_TRUE(ForceDirectories(root_));
    root_ += "\\";
  }
  void TearDown() override { DeleteTree(root_, true); }
  // Creates the parent folders, writes without append or date, and sets attributes only when some
  // are given.
  void Put(const std::string& relative, const std::string& data = "x", DWORD attributes = 0) {
    ASSERT_TRUE(ForceDirectories(ExtractFileDir(root_ + relative)));
    ASSERT_TRUE(WriteFileData(root_ + relative, data, 0, false)) << relative;
    if (attributes) SetFileAttributesA((root_ + relative).c_str(), attributes);
  }
  std::string root_;
};

// Packs a DOS date and time: year since 1980 from bit 9, month from bit 5, day; hour from bit 11,
// minute from bit 5, seconds halved. Dos(2021, 6, 15, 10, 20, 30) gives date 41<<9 | 6<<5 | 15 =
// 21199 and time 20480 | 640 | 15 = 21135, so only even seconds round-trip.
uint32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = ((year - 1980) << 9) | (month << 5) | day;
  uint32_t time = (hour << 11) | (minute << 5) | (second / 2);
  return (date << 16) | time;
}

// A date given with a write is applied to the file, a zero date leaves the stamp alone, and NUL
// bytes are stored as data.
TEST_F(FilesTest, WriteAppendAndDateRoundTrip) {
  std::string file = root_ + "data.bin";
  uint32_t date = Dos(2021, 6, 15, 10, 20, 30);
  ASSERT_TRUE(WriteFileData(file, "abc", 0, true));  // append to a missing file creates it
  ASSERT_TRUE(WriteFileData(file, std::string("d\0e", 3), date, true));
  EXPECT_EQ(ReadFilePart(file, 0, false, 0), std::string("abcd\0e", 6));
  EXPECT_EQ(FileDosDateTime(file), date);
  EXPECT_EQ(FileSize64(file), 6u);

  ASSERT_TRUE(WriteFileData(file, "new", 0, false));  // without append: truncated
  EXPECT_EQ(ReadFilePart(file, 0, false, 0), "new");

  uint32_t other = Dos(1999, 12, 31, 23, 59, 58);
  EXPECT_TRUE(SetFileDosDateTime(file, other));
  EXPECT_EQ(FileDosDateTime(file), other);
  EXPECT_FALSE(SetFileDosDateTime(root_ + "missing", other));
  EXPECT_EQ(FileDosDateTime(root_ + "missing"), 0u);

  // With true, AppendText adds CR LF after the text; with false it adds nothing.
  ASSERT_TRUE(AppendText(file, "line", true, date));
  ASSERT_TRUE(AppendText(file, "tail", false, 0));
  EXPECT_EQ(ReadFilePart(file, 0, false, 0), "newline\r\ntail");
  // WriteFileData creates no missing folders, so the write fails.
  EXPECT_FALSE(WriteFileData(root_ + "no\\such\\folder\\f", "x", 0, false));
}

// The chunk is a tenth of the data, at least 1024 bytes and at most 1 MiB, and progress is
// reported once before any byte and after each chunk. 5000 bytes: a tenth is 500, so four chunks
// of 1024 and 904. 3145728: chunks of 314572, leaving an 8-byte eleventh. 15000000: fourteen MiB
// chunks and 319936.
TEST_F(FilesTest, ChunkedWritesReportProgress) {
  struct Case {
    size_t size;
    std::vector<uint64_t> steps;  // bytes written at each progress call
  };
  auto evenSteps = [](uint64_t chunk, uint64_t total) {
    std::vector<uint64_t> steps{0};
    for (uint64_t done = 0; done < total;) {
      done = std::min(done + chunk, total);
      steps.push_back(done);
    }
    return steps;
  };
  const Case cases[] = {
      {0, {0}},
      {500, {0, 500}},                       // a tenth below 1024: the whole (short) data
      {5000, evenSteps(1024, 5000)},         // chunks of 1024
      {20000, evenSteps(2000, 20000)},       // a tenth
      {3145728, evenSteps(314572, 3145728)}, // a tenth, with a small remainder
      {15000000, evenSteps(1048576, 15000000)},  // at most 1 MiB per chunk
  };
  for (const Case& c : cases) {
    std::string data(c.size, 'q');
    // A distinct last byte shows the final chunk landed at the right offset.
    if (!data.empty()) data.back() = 'Z';
    std::vector<uint64_t> seen;
    std::string file = root_ + "chunked.bin";
    ASSERT_TRUE(WriteFileData(file, data, 0, false, [&](uint64_t total, uint64_t written, bool&) {
      EXPECT_EQ(total, c.size);
      seen.push_back(written);
    }));
    EXPECT_EQ(seen, c.steps) << c.size;
    EXPECT_EQ(FileSize64(file), c.size);
    if (c.size > 0) {
      EXPECT_EQ(ReadFilePart(file, 1, false, c.size - 1), "Z");
    }
  }
}

// With 2000-byte chunks, progress sees 0, 2000 and 4000, and the cancel set at 4000 stops the
// write. Only 4000 bytes stay, the call fails, and the date is not applied.
TEST_F(FilesTest, CancelledWriteStopsAndFails) {
  std::string file = root_ + "cancel.bin";
  uint32_t date = Dos(2010, 1, 1, 0, 0, 0);
  int calls = 0;
  bool ok = WriteFileData(file, std::string(20000, 'c'), date, false,
                          [&](uint64_t, uint64_t written, bool& cancel) {
                            ++calls;
                            cancel = written >= 4000;
                          });
  EXPECT_FALSE(ok);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(FileSize64(file), 4000u);
  EXPECT_NE(FileDosDateTime(file), date);  // no date on an incomplete file
}

TEST_F(FilesTest, ReadFilePart) {
  Put("part.txt", "  0123456789  ");
  std::string file = root_ + "part.txt";
  struct Case {
    uint64_t maxBytes;
    bool trim;
    int64_t offset;
    std::string expected;
  };
  // Zero maxBytes reads to the end, and an offset at or past the end or a negative one gives "".
  // Trimming happens after the limit: four bytes "  01" trim to "01".
  const Case cases[] = {
      {0, false, 0, "  0123456789  "}, {0, true, 0, "0123456789"}, {3, false, 2, "012"},
      {100, false, 10, "89  "},        {0, false, 13, " "},        {0, false, 14, ""},
      {0, false, 99, ""},              {0, false, -1, ""},         {4, true, 0, "01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFilePart(file, c.maxBytes, c.trim, c.offset), c.expected)
        << c.maxBytes << " " << c.offset;
  }
  EXPECT_EQ(ReadFilePart(root_ + "missing.txt", 0, false, 0), "");
}

// A trailing backslash is accepted. A file in the path or an empty path makes the creation fail.
TEST_F(FilesTest, ExistenceAndForceDirectories) {
  EXPECT_TRUE(ForceDirectories(root_ + "a\\b\\c\\"));
  EXPECT_TRUE(DirectoryExists(root_ + "a\\b\\c"));
  EXPECT_FALSE(FileExists(root_ + "a\\b\\c"));
  Put("a\\file.txt");
  EXPECT_TRUE(FileExists(root_ + "a\\file.txt"));
  EXPECT_FALSE(DirectoryExists(root_ + "a\\file.txt"));
  EXPECT_FALSE(ForceDirectories(root_ + "a\\file.txt\\below"));
  EXPECT_FALSE(ForceDirectories(""));
}

// Linux's /sys refuses new folders even to root: Wine reports the creation as access denied,
// while a look at the missing folder afterwards would say "file not found".
constexpr const char* DeniedFolder = "Z:\\sys\\ondrix_denied";

// The error left behind is the one from the failed creation, for the folder itself as well as for
// a deeper path below it.
TEST_F(FilesTest, ForceDirectoriesKeepsTheReasonOfTheFailedCreation) {
  if (!DirectoryExists("Z:\\sys")) GTEST_SKIP() << "no /sys to be refused by";
  for (std::string path : {std::string(DeniedFolder), std::string(DeniedFolder) + "\\a\\b"}) {
    SetLastError(0);
    EXPECT_FALSE(ForceDirectories(path)) << path;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << path;
  }
}

// The first file matching a mask gives the size, folders are passed over, and no match gives 0.
TEST_F(FilesTest, FileSize64TakesTheFirstFileOfAMask) {
  ForceDirectories(root_ + "dir.dat");
  Put("one.dat", "12345");
  EXPECT_EQ(FileSize64(root_ + "one.dat"), 5u);
  EXPECT_EQ(FileSize64(root_ + "*.dat"), 5u);  // the folder that matches too is skipped
  EXPECT_EQ(FileSize64(root_ + "none.*"), 0u);
}

// Hidden and system files go without the reset flag, read-only ones only with it. The result is
// false only when no file matched, not when one stayed.
TEST_F(FilesTest, DeleteFilesByMask) {
  Put("a.tmp");
  Put("b.tmp", "x", FILE_ATTRIBUTE_READONLY);
  Put("c.tmp", "x", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  Put("keep.txt");
  EXPECT_TRUE(DeleteFiles(root_ + "*.tmp", false));
  EXPECT_FALSE(FileExists(root_ + "a.tmp"));
  EXPECT_TRUE(FileExists(root_ + "b.tmp"));  // read-only stays without the reset
  EXPECT_FALSE(FileExists(root_ + "c.tmp"));
  EXPECT_TRUE(DeleteFiles(root_ + "*.tmp", true));
  EXPECT_FALSE(FileExists(root_ + "b.tmp"));
  EXPECT_TRUE(FileExists(root_ + "keep.txt"));
  EXPECT_FALSE(DeleteFiles(root_ + "*.tmp", true));  // nothing matched, nothing attempted
}

// Without resetting attributes, the first walk removes what it can but returns false. The second
// walk, with a trailing backslash, resets attributes and calls progress once per subfolder it
// removes. A missing folder returns false.
TEST_F(FilesTest, DeleteTreeWithReadOnlyFilesAndNestedFolders) {
  Put("tree\\top.txt", "x", FILE_ATTRIBUTE_READONLY);
  Put("tree\\a\\b\\c\\deep.txt", "x", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  Put("tree\\a\\mid.txt");
  Put("tree\\d\\other.txt");
  ForceDirectories(root_ + "tree\\e\\empty");
  SetFileAttributesA((root_ + "tree\\a\\b").c_str(), FILE_ATTRIBUTE_READONLY);
  std::string tree = root_ + "tree";

  EXPECT_FALSE(DeleteTree(tree, false));  // read-only files keep the tree
  EXPECT_TRUE(FileExists(root_ + "tree\\top.txt"));
  EXPECT_FALSE(FileExists(root_ + "tree\\d\\other.txt"));

  int subfolders = 0;
  EXPECT_TRUE(DeleteTree(tree + "\\", true, [&] {
    ++subfolders;
    return true;
  }));
  EXPECT_FALSE(DirectoryExists(tree));
  EXPECT_EQ(subfolders, 3);  // after a\b\c, a\b and a; d and e went in the first walk
  EXPECT_FALSE(DeleteTree(tree, true));  // no folder before: false
}

// A false from progress ends the walk after its first subfolder, so exactly one of the two files
// is gone and the result is false.
TEST_F(FilesTest, DeleteTreeStopsWhenProgressSaysSo) {
  Put("stop\\a\\1.txt");
  Put("stop\\b\\2.txt");
  int calls = 0;
  EXPECT_FALSE(DeleteTree(root_ + "stop", true, [&] {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(DirectoryExists(root_ + "stop"));
  EXPECT_EQ(FileExists(root_ + "stop\\a\\1.txt") + FileExists(root_ + "stop\\b\\2.txt"), 1);
}

// FindFileInTree matches files only, in any subfolder, and returns the full path. FindDirInTree
// ignores case, accepts a multi-part name, can match the start folder itself, and needs whole
// names.
TEST_F(FilesTest, FindInTree) {
  Put("find\\x\\y\\target.bin");
  Put("find\\top.bin");
  ForceDirectories(root_ + "find\\x\\Wanted\\inner");
  std::string found = FindFileInTree(root_ + "find", "top.bin");
  EXPECT_EQ(found, root_ + "find\\top.bin");
  found = FindFileInTree(root_ + "find\\x", "target.bin");
  EXPECT_EQ(found, root_ + "find\\x\\y\\target.bin");
  EXPECT_EQ(FindFileInTree(root_ + "find", "absent.bin"), "");
  EXPECT_EQ(FindFileInTree(root_ + "find", "y"), "");  // a folder is not a file

  EXPECT_EQ(FindDirInTree(root_ + "find", "wanted"), root_ + "find\\x\\Wanted");
  EXPECT_EQ(FindDirInTree(root_ + "find", "wanted\\INNER"), root_ + "find\\x\\Wanted\\inner");
  EXPECT_EQ(FindDirInTree(root_ + "find", "find"), root_ + "find");
  EXPECT_EQ(FindDirInTree(root_ + "find", "anted"), "");  // whole names only
  EXPECT_EQ(FindDirInTree(root_ + "find", "target.bin"), "");
}

// The drive type is read from the first three characters, "X:\", of the path.
TEST_F(FilesTest, FindDirOnDrivesTakesAnExistingPathOfTheRightType) {
  ForceDirectories(root_ + "ondrives");
  std::string path = root_ + "ondrives";
  unsigned type = GetDriveTypeA(path.substr(0, 3).c_str());
  EXPECT_EQ(FindDirOnDrives(path, type), path);
  EXPECT_EQ(FindDirOnDrives(path, DRIVE_CDROM), "");  // the test prefix has no CD drive
  EXPECT_EQ(FindFileOnDrives("kernel32.dll", DRIVE_CDROM), "");  // C: is not searched
}

// Any path on an existing drive counts, whatever its case or slashes and whether or not the folder
// exists. An empty path or an invalid drive gives 0.
TEST(Disks, DiskFreeBytes) {
  for (const char* path : {"C:", "c:", "C:\\", "C:\\windows", "c:/windows/system32",
                           "C:\\no\\such\\folder"}) {
    EXPECT_GT(DiskFreeBytes(path), 0.0) << path;
  }
  EXPECT_EQ(DiskFreeBytes(""), 0.0);
  EXPECT_EQ(DiskFreeBytes("1:\\"), 0.0);
}

TEST(Disks, EjectRefusesWhatIsNotACdDrive) {
  EXPECT_FALSE(EjectCD("C:\\"));
  EXPECT_FALSE(EjectCD(""));
  EXPECT_FALSE(EjectCD("?:\\"));
}

}  // namespace
