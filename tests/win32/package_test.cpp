// The cross-built package reader on real files, and the cluster size of Wine's drives.
#include <windows.h>

#include <gtest/gtest.h>

#include "../unit/package_fixture.h"
#include "package/handle_source_win32.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "util/unique_any_win32.h"

namespace {

std::string TempFile(const char* name) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

fixture::PackageParts DownloadPackage() {
  fixture::PackageParts p = fixture::TypicalParts();
  p.trailer.BlockCount = 3;
  p.blocks.push_back(fixture::DownloadBlockText());
  p.writePackageEnd = true;
  p.appended = std::string(100, '\x77');  // as a signature table would be
  return p;
}

TEST(PackageReaderWin32, ReadsAPackageFromATempFile) {
  std::string path = TempFile("ondrix_package_test.exe");
  std::string bytes = fixture::BuildPackage(DownloadPackage());
  ASSERT_TRUE(WriteWholeFile(path, bytes));

  TGFileInfo info(path);
  TPackTrailer trailer = ReadTrailer(path);
  uint32_t checksum = PackageChecksum(path, trailer.TrailerSize);
  DeleteFileA(path.c_str());

  ASSERT_TRUE(info.HasPackage());
  EXPECT_EQ(info.LangBlock, fixture::LangBlockText());
  EXPECT_EQ(info.ConfigBlock, fixture::ConfigBlockText());
  EXPECT_EQ(info.DownloadBlock, fixture::DownloadBlockText());
  EXPECT_EQ(info.DownloadFileName(), "Setup.exe");
  EXPECT_EQ(trailer.FilesCount, 7);
  EXPECT_EQ(trailer.TrailerSize, uint32_t(TrailerBytes));
  MemorySource memory(bytes);
  EXPECT_EQ(checksum, PackageChecksum(memory, TrailerBytes));
}

// Another program may hold the file open for writing while the reader looks at it.
TEST(PackageReaderWin32, ReadsAFileThatIsOpenForWriting) {
  std::string path = TempFile("ondrix_package_shared.exe");
  ASSERT_TRUE(WriteWholeFile(path, fixture::BuildPackage(fixture::TypicalParts())));
  {
    UniqueFileHandle writer(CreateFileA(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_TRUE(TGFileInfo(path).HasPackage());
  }
  DeleteFileA(path.c_str());
  EXPECT_FALSE(TGFileInfo(path).HasPackage());
}

// What the builder writes, the stub reads: a package made by the writer, read from disk.
TEST(PackageReaderWin32, ReadsWhatTheWriterWrites) {
  PackageConfig config;
  config.AgentFileName = "Agent.exe";
  config.PackageToken = EncodeToken("identity", [] { return 0x1234u; });
  PackageLayout layout;
  layout.LangBlock = EncodeLanguageBlock({{"English", {{"s1", "Unpacking"}}}});
  layout.ConfigBlock = EncodeConfigBlock(config);
  MemoryVolumes volumes;
  PackageWriter writer(volumes, layout);
  ASSERT_TRUE(writer.Begin(fixture::Stub()) && writer.AddChunk("Engine.exe*", 0, "engine") &&
              writer.Finish())
      << writer.Error();
  ASSERT_EQ(volumes.Volumes.size(), 1u);
  std::string path = TempFile("ondrix_written_package.exe");
  ASSERT_TRUE(WriteWholeFile(path, volumes.Volumes[0]));

  TGFileInfo info(path);
  uint32_t checksum = PackageChecksum(path, info.Trailer.TrailerSize);
  DeleteFileA(path.c_str());
  ASSERT_TRUE(info.HasPackage());
  EXPECT_EQ(info.AgentFileName(), "Agent.exe");
  EXPECT_EQ(info.PackageToken(true), "identity");
  EXPECT_EQ(info.Trailer.Checksum, checksum);
  EXPECT_NE(checksum, NoChecksum);
}

// A setup file locked against writing is read through the lock itself: what its token says is
// what the locked file holds, and nobody can rewrite, rename or delete it meanwhile.
TEST(PackageReaderWin32, ReadsThroughAHandleThatLocksTheFile) {
  std::string path = TempFile("ondrix_package_locked.exe");
  std::string bytes = fixture::BuildPackage(DownloadPackage());
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  {
    UniqueFileHandle lock(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    HandleSource source(lock.get());
    EXPECT_EQ(source.Size(), bytes.size());
    TGFileInfo info(source);
    ASSERT_TRUE(info.HasPackage());
    EXPECT_EQ(info.DownloadBlock, fixture::DownloadBlockText());
    char byte = 0;
    EXPECT_EQ(source.ReadAt(bytes.size(), &byte, 1), 0u);
    EXPECT_EQ(source.ReadAt(bytes.size() - 1, &byte, 8), 1u);
    EXPECT_EQ(byte, bytes.back());
    UniqueFileHandle writer(CreateFileA(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(writer);
    EXPECT_FALSE(MoveFileA(path.c_str(), (path + ".moved").c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
  }
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(PackageReaderWin32, ClusterSizeOfTheSystemDrive) {
  uint32_t cluster = ClusterSize("C:\\windows\\temp\\anything");
  EXPECT_EQ(cluster, ClusterSize("C:\\"));
  ASSERT_GT(cluster, 0u);
  EXPECT_EQ(cluster & (cluster - 1), 0u) << cluster;
  EXPECT_EQ(ClusterSize("#:\\"), 0u);
  EXPECT_EQ(ClusterSize(""), 0u);
}

// The entry for the largest tabulated cluster size (512 << (i - 1)) not above the drive's.
TEST(PackageReaderWin32, RequiredSpaceFollowsTheDrive) {
  TGFileInfo info;
  for (int i = 0; i < 9; ++i) info.Trailer.SpaceNeeded[i] = 1000u + i;
  uint32_t cluster = ClusterSize("C:\\");
  int entry = 0;
  for (uint32_t c = cluster; c >= 512 && entry < 8; c >>= 1) ++entry;
  EXPECT_EQ(info.RequiredSpace("C:\\setup"), 1000.0 + entry) << "cluster " << cluster;
  EXPECT_EQ(info.RequiredSpace("#:\\setup"), 1000.0);
}

}  // namespace
