/*
 * Tests how a package trailer is read from a byte source. A file counts as an executable when it
 * has MZ at the start and PE at 256. Its header then holds a 64-bit package end, with the high
 * word at 248 and the low word at 252. The trailer is found from the size word in the last four
 * bytes of the package. Each test builds a package in memory with the fixture's BuildPackage,
 * changing one part of TypicalParts, and reads it back through a MemorySource. A default
 * TPackTrailer is what every failed read is compared with.
 */
#include <gtest/gtest.h>

#include "package/package_reader.h"
#include "package_fixture.h"

using fixture::BuildPackage;
using fixture::FullTrailer;
using fixture::PackageParts;
using fixture::TypicalParts;

namespace {

// Wraps the bytes in a MemorySource so that each case can be written as a string; ReadTrailer
// returns the trailer by value, so the short-lived source is enough.
TPackTrailer ReadFrom(const std::string& bytes) {
  MemorySource source(bytes);
  return ReadTrailer(source);
}

TEST(IsPortableExecutable, NeedsMzAtStartAndPeAt256) {
  std::string pe = fixture::Stub();
  std::string noPe = pe;
  // Going by the test name, byte 257 is the E of the PE mark at 256.
  noPe[257] = 'X';
  std::string noMz = pe;
  noMz[0] = 'Z';
  // The 257-byte cut keeps the P but not the E, so a read that comes up short must count as no
  // executable, as must the two-byte and empty files.
  struct Case {
    const char* name;
    std::string bytes;
    bool expected;
  } cases[] = {
      {"stub", pe, true},
      {"no PE", noPe, false},
      {"no MZ", noMz, false},
      {"cut before PE", pe.substr(0, 257), false},
      {"MZ only", "MZ", false},
      {"empty", "", false},
  };
  for (auto& c : cases) {
    MemorySource source(c.bytes);
    EXPECT_EQ(IsPortableExecutable(source), c.expected) << c.name;
  }
}

TEST(ReadPackageEnd, HighWordFirstAndOnlyForExecutables) {
  std::string pe = fixture::Stub();
  // High word 1 at 248 and low word 0x200 at 252 combine to 0x100000200, which is 4294967808, so
  // the order of the two words matters.
  PutLe32(reinterpret_cast<uint8_t*>(&pe[248]), 0x00000001);
  PutLe32(reinterpret_cast<uint8_t*>(&pe[252]), 0x00000200);
  MemorySource source(pe);
  EXPECT_EQ(ReadPackageEnd(source), 0x100000200ull);

  std::string volume = pe;
  // With MZ gone, the same header bytes are ignored and the end reads as 0.
  volume[0] = 'X';
  MemorySource volumeSource(volume);
  EXPECT_EQ(ReadPackageEnd(volumeSource), 0u);
}

// Shorter trailers leave the fields they lack at zero; longer ones are read as far as the
// current layout goes.
TEST(ReadTrailer, StoredSizesShorterAndLongerThanTheLayout) {
  TPackTrailer full = FullTrailer();
  TPackTrailer cut60 = full;
  cut60.SpaceNeeded[7] = cut60.SpaceNeeded[8] = 0;
  cut60.Reserved64 = cut60.Options = cut60.DownloadMode = cut60.AskBeforeDownload = 0;
  cut60.CreateAgent = cut60.IsAgent = 0;
  // The 60-byte case zeroes every field the layout keeps past byte 60, and expects the stored size
  // of 60 back in TrailerSize.
  cut60.TrailerSize = 60;
  struct Case {
    uint32_t stored;
    TPackTrailer expected;
  } cases[] = {{74, full}, {60, cut60}, {80, full}};
  for (auto& c : cases) {
    PackageParts p = TypicalParts();
    p.storedTrailerSize = c.stored;
    TPackTrailer expected = c.expected;
    // PackageStart is not stored in the case trailers: for a package behind the stub, the reader
    // is expected to report the stub's size.
    expected.PackageStart = fixture::StubSize;
    EXPECT_EQ(ReadFrom(BuildPackage(p)), expected) << "stored size " << c.stored;
  }
}

TEST(ReadTrailer, BlockCountZeroIsReadAsTwo) {
  // Only a stored 0 is replaced, giving 2; counts of 2 and 3 come back as stored.
  const std::pair<int, int> cases[] = {{0, 2}, {2, 2}, {3, 3}};
  for (auto [stored, read] : cases) {
    PackageParts p = TypicalParts();
    p.trailer.BlockCount = uint8_t(stored);
    EXPECT_EQ(ReadFrom(BuildPackage(p)).BlockCount, read) << "stored " << stored;
  }
}

TEST(ReadTrailer, PackageEndHidesBytesAppendedAfterThePackage) {
  PackageParts p = TypicalParts();
  std::string plain = BuildPackage(p);
  p.writePackageEnd = true;
  // The filler ends in a four-byte word of 8 where a size word would stand, so only the header's
  // PackageEnd can lead the reader past it.
  p.appended = std::string(300, '\x33') + fixture::Le32(8);  // a certificate table, say
  TPackTrailer withCertificate = ReadFrom(BuildPackage(p));
  EXPECT_EQ(withCertificate, ReadFrom(plain));
  EXPECT_EQ(withCertificate.Magic, PackageMagic);

  // Without the header field the appended bytes hide the trailer.
  p.writePackageEnd = false;
  // Without PackageEnd the reader starts from the file's end, lands in the appended bytes and
  // finds no magic.
  EXPECT_NE(ReadFrom(BuildPackage(p)).Magic, PackageMagic);
}

// A volume file holding only chunks is no executable: whatever stands at 248 is chunk data.
TEST(ReadTrailer, VolumeFileIgnoresTheHeaderField) {
  PackageParts p = TypicalParts();
  p.executable = false;
  p.blocks.clear();
  // Every byte is 0x41, so both header words read 0x41414141; because there is no MZ, they are not
  // taken as a package end, and PackageStart stays 0.
  p.chunks = std::string(300, '\x41');  // 0x41414141 at 248 and 252
  TPackTrailer t = ReadFrom(BuildPackage(p));
  EXPECT_EQ(t.Magic, PackageMagic);
  EXPECT_EQ(t.PackageStart, 0u);
  EXPECT_EQ(t.FilesCount, 7);
}

// Values that point outside the file give a file without a trailer and read nothing beyond it.
TEST(ReadTrailer, TrailerOutsideTheFileGivesNoTrailer) {
  std::string good = BuildPackage(TypicalParts());
  // Copies the good package and overwrites only its last four bytes, the size word.
  auto withSizeWord = [&](uint32_t word) {
    std::string s = good;
    PutLe32(reinterpret_cast<uint8_t*>(&s[s.size() - 4]), word);
    return s;
  };
  PackageParts beyond = TypicalParts();
  beyond.writePackageEnd = true;
  std::string endBeyondFile = BuildPackage(beyond);
  // The low word of PackageEnd is set one past the file's length.
  PutLe32(reinterpret_cast<uint8_t*>(&endBeyondFile[252]), uint32_t(endBeyondFile.size() + 1));
  std::string endAbove4G = BuildPackage(beyond);
  // A high word of 1 puts PackageEnd at 4 GiB or above, beyond this small file.
  PutLe32(reinterpret_cast<uint8_t*>(&endAbove4G[248]), 1);

  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"size word past the start", withSizeWord(uint32_t(good.size() + 1))},
      {"negative size word", withSizeWord(0xFFFFFFB6u)},
      {"size word 3", withSizeWord(3)},
      {"size word 0", withSizeWord(0)},
      {"PackageEnd past the end", endBeyondFile},
      {"PackageEnd above 4 GiB", endAbove4G},
      {"three bytes", "\x4a\x00\x00"},
      {"empty", ""},
  };
  // 0xFFFFFFB6 read as a signed 32-bit value is -74; sizes 3 and 0 are shorter than the size word
  // itself, and the three-byte file cannot even hold one.
  for (auto& c : cases) EXPECT_EQ(ReadFrom(c.bytes), TPackTrailer{}) << c.name;
}

TEST(ReadTrailer, SizeWordEqualToTheFileReadsFromOffsetZero) {
  PackageParts p = TypicalParts();
  p.executable = false;
  p.blocks.clear();
  p.chunks.clear();
  std::string file = BuildPackage(p);
  // Makes sure the file is only the trailer, so the size word equals the file length and the
  // trailer offset is exactly 0.
  ASSERT_EQ(file.size(), size_t(TrailerBytes));
  EXPECT_EQ(ReadFrom(file).Magic, PackageMagic);
}

TEST(LocateTrailer, ReportsEndAndOffset) {
  PackageParts p = TypicalParts();
  p.writePackageEnd = true;
  p.appended = "certificate";
  std::string file = BuildPackage(p);
  MemorySource source(file);
  TrailerLocation loc = LocateTrailer(source);
  ASSERT_TRUE(loc.Found);
  // The appended "certificate" is 11 bytes, so the package ends 11 bytes before the file does.
  EXPECT_EQ(loc.PackageEnd, file.size() - 11);
  EXPECT_EQ(loc.Offset, loc.PackageEnd - TrailerBytes);
  EXPECT_EQ(loc.StoredSize, uint32_t(TrailerBytes));
}

TEST(ReadTrailer, ByFileNameAndMissingFile) {
  std::string path = ::testing::TempDir() + "ondrix_trailer_test.bin";
  std::string bytes = BuildPackage(TypicalParts());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(ReadTrailer(path), ReadFrom(bytes));
  // After removal the same path reads as no trailer rather than failing.
  std::remove(path.c_str());
  EXPECT_EQ(ReadTrailer(path), TPackTrailer{});
}

}  // namespace
