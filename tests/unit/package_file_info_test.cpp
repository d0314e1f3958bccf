/*
 * Tests TGFileInfo, which reads a package from memory or from a named file: the header blocks that
 * the trailer's BlockCount names, the trailer flags, and the items parsed from the configuration
 * and download blocks. Each test builds a package with the fixture's BuildPackage from
 * TypicalParts, alters one part, and reads the bytes through a MemorySource. ExpectNoPackage is
 * the shared check that a refused file leaves every field at its default. RequiredSpaceFor is
 * tested on a bare trailer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "package/package_reader.h"
#include "package_fixture.h"

using fixture::BuildPackage;
using fixture::PackageParts;
using fixture::TypicalParts;

namespace {

// The source lives only for the constructor call; only the returned TGFileInfo is kept.
TGFileInfo InfoFrom(const std::string& bytes) {
  MemorySource source(bytes);
  return TGFileInfo(source);
}

// A refused file must look like a default-constructed one: a zeroed trailer, empty blocks, and no
// flag left over from the trailer bytes it saw.
void ExpectNoPackage(const TGFileInfo& info, const std::string& what) {
  EXPECT_FALSE(info.HasPackage()) << what;
  EXPECT_EQ(info.Trailer, TPackTrailer{}) << what;
  EXPECT_TRUE(info.LangBlock.empty()) << what;
  EXPECT_TRUE(info.ConfigBlock.empty()) << what;
  EXPECT_TRUE(info.DownloadBlock.empty()) << what;
  EXPECT_FALSE(info.IsAgent()) << what;
  EXPECT_FALSE(info.DownloadMode()) << what;
}

TEST(TGFileInfo, ReadsTheBlocksTheBlockCountNames) {
  const std::vector<std::string> three = {fixture::LangBlockText(), fixture::ConfigBlockText(),
                                          fixture::DownloadBlockText()};
  // Each case gives the trailer's BlockCount, how many blocks are written, and whether the
  // download block is expected. A count of 0 or 2 still reads the language and configuration
  // blocks. A third block written under count 2 stays unread, as chunk bytes. Only a count of 3
  // reads it.
  struct Case {
    int blockCount;
    size_t blocksWritten;
    bool downloadRead;
  } cases[] = {{0, 2, false}, {2, 2, false}, {2, 3, false}, {3, 3, true}};
  for (auto& c : cases) {
    PackageParts p = TypicalParts();
    p.trailer.BlockCount = uint8_t(c.blockCount);
    p.blocks.assign(three.begin(), three.begin() + c.blocksWritten);
    TGFileInfo info = InfoFrom(BuildPackage(p));
    SCOPED_TRACE(c.blockCount);
    ASSERT_TRUE(info.HasPackage());
    EXPECT_EQ(info.LangBlock, three[0]);
    EXPECT_EQ(info.ConfigBlock, three[1]);
    EXPECT_EQ(info.DownloadBlock, c.downloadRead ? three[2] : "");
    // PackageStart now points past the blocks that were read: at the first file chunk.
    size_t read = c.downloadRead ? 3 : 2;
    // For two blocks: 512 + (4 + 34) + (4 + 67) = 621, the length words included.
    size_t expectedStart = fixture::StubSize;
    for (size_t i = 0; i < read; ++i) expectedStart += 4 + three[i].size();
    EXPECT_EQ(info.Trailer.PackageStart, expectedStart);
  }
}

TEST(TGFileInfo, FileWithoutPackage) {
  std::string noMagic = BuildPackage(TypicalParts());
  // One flipped bit twelve bytes into the trailer is enough to lose the magic, and with it every
  // block.
  noMagic[noMagic.size() - TrailerBytes + 12] ^= 1;
  ExpectNoPackage(InfoFrom(noMagic), "no magic");
  // A file that cannot be opened and a default-constructed info must give the same empty state as
  // a bad magic.
  ExpectNoPackage(TGFileInfo(::testing::TempDir() + "ondrix_no_such_file.exe"), "missing file");
  ExpectNoPackage(TGFileInfo(), "default");
}

// The header blocks must lie between PackageStart and the trailer; anything else is a file
// without a package, and no length is trusted before it is checked against the bytes left.
TEST(TGFileInfo, HeaderBlocksOutsideThePackage) {
  std::string good = BuildPackage(TypicalParts());
  size_t trailerAt = good.size() - TrailerBytes;
  // keepPackageStart stops BuildPackage from overwriting the chosen PackageStart; the blocks are
  // still written at offset 512.
  auto withStart = [&](uint32_t start) {
    PackageParts p = TypicalParts();
    p.trailer.PackageStart = start;
    p.keepPackageStart = true;
    return BuildPackage(p);
  };
  // Overwrites only the language block's length word at offset 512 in an otherwise good package.
  auto withLangLength = [&](uint32_t length) {
    std::string s = good;
    PutLe32(reinterpret_cast<uint8_t*>(&s[fixture::StubSize]), length);
    return s;
  };
  // With BlockCount 3 and no chunk bytes, the third length word would have to come from the
  // trailer's own bytes.
  PackageParts threeWithout = TypicalParts();
  threeWithout.trailer.BlockCount = 3;
  threeWithout.chunks.clear();  // a download block is promised but the trailer follows

  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"PackageStart past the file", withStart(0xFFFFFFF0u)},
      {"PackageStart inside the trailer", withStart(uint32_t(trailerAt + 2))},
      {"PackageStart at the trailer", withStart(uint32_t(trailerAt))},
      {"length 4 GiB - 1", withLangLength(0xFFFFFFFFu)},
      {"length into the trailer", withLangLength(uint32_t(trailerAt - fixture::StubSize - 4 + 1))},
      {"download block missing", BuildPackage(threeWithout)},
  };
  // The last case's length is the byte count from the block's content to the trailer, plus 1, so
  // the block reaches one byte into the trailer.
  for (auto& c : cases) ExpectNoPackage(InfoFrom(c.bytes), c.name);
}

// With no chunks the configuration block ends exactly where the trailer starts, so the bounds
// check must accept equality.
TEST(TGFileInfo, BlocksMayEndRightAtTheTrailer) {
  PackageParts p = TypicalParts();
  p.chunks.clear();
  TGFileInfo info = InfoFrom(BuildPackage(p));
  ASSERT_TRUE(info.HasPackage());
  EXPECT_EQ(info.ConfigBlock, fixture::ConfigBlockText());
}

// Every cut of a package gives no package or a partial one, never a read past the bytes.
TEST(TGFileInfo, TruncatedAtEveryLength) {
  // Runs without and with PackageEnd in the executable header; with it, a cut file's PackageEnd
  // points past its own end.
  for (bool packageEnd : {false, true}) {
    PackageParts p = TypicalParts();
    p.trailer.BlockCount = 3;
    p.blocks.push_back(fixture::DownloadBlockText());
    p.writePackageEnd = packageEnd;
    std::string file = BuildPackage(p);
    for (size_t n = 0; n < file.size(); ++n) {
      std::vector<char> exact(file.begin(), file.begin() + n);  // no slack for a stray read
      MemorySource source(exact.data(), exact.size());
      TGFileInfo info(source);
      // Every prefix lacks at least the trailer's last byte, so none may be taken as a package,
      // and the blocks read can never hold more bytes than the prefix has.
      EXPECT_FALSE(info.HasPackage()) << n;
      EXPECT_LE(info.LangBlock.size() + info.ConfigBlock.size() + info.DownloadBlock.size(), n);
    }
    EXPECT_TRUE(InfoFrom(file).HasPackage());
  }
}

TEST(TGFileInfo, TrailerFlags) {
  struct Case {
    const char* name;
    void (*set)(TPackTrailer&);
    bool (TGFileInfo::*get)() const;
  } cases[] = {
      {"ConfirmTempDrive", [](TPackTrailer& t) { t.Options = OptConfirmTempDrive; }, &TGFileInfo::ConfirmTempDrive},
      {"SpanCd", [](TPackTrailer& t) { t.Options = OptSpanCd; }, &TGFileInfo::SpanCd},
      {"ShowActivityBar", [](TPackTrailer& t) { t.Options = OptShowActivityBar; }, &TGFileInfo::ShowActivityBar},
      {"AgentLog", [](TPackTrailer& t) { t.Options = OptAgentLog; }, &TGFileInfo::AgentLog},
      {"DownloadMode", [](TPackTrailer& t) { t.DownloadMode = 1; }, &TGFileInfo::DownloadMode},
      {"AskBeforeDownload", [](TPackTrailer& t) { t.AskBeforeDownload = 0x80; }, &TGFileInfo::AskBeforeDownload},
      {"CreateAgent", [](TPackTrailer& t) { t.CreateAgent = 2; }, &TGFileInfo::CreateAgent},
      {"IsAgent", [](TPackTrailer& t) { t.IsAgent = 1; }, &TGFileInfo::IsAgent},
  };
  // Each case sets one field and then calls every getter, so a getter that reads the wrong byte or
  // bit shows up as a second true.
  for (auto& setter : cases) {
    PackageParts p = TypicalParts();
    TPackTrailer& t = p.trailer;
    // FullTrailer sets all five fields non-zero, so they are cleared before the one under test is
    // set.
    t.Options = t.DownloadMode = t.AskBeforeDownload = t.CreateAgent = t.IsAgent = 0;
    setter.set(t);
    TGFileInfo info = InfoFrom(BuildPackage(p));
    for (auto& getter : cases)
      EXPECT_EQ((info.*getter.get)(), &getter == &setter) << setter.name << " -> " << getter.name;
  }
}

// Only an item 5 of exactly "1" asks for the base; blocks of stubs that never had it lack it.
TEST(TGFileInfo, KeepBaseIsItemFiveExactly) {
  // Items count from 0 after the leading bar. In "|http:|.info|.exe||0|1|" item 4 is "0" and item
  // 5 is "1". A "1" in item 4 does not count, and items after item 5 do not matter.
  const std::pair<const char*, bool> cases[] = {
      {"|http:|.info|.exe||0|", false},      {"|http:|.info|.exe||1|", false},
      {"|http:|.info|.exe||0|1|", true},     {"|http:|.info|.exe||0|0|", false},
      {"|http:|.info|.exe||0|yes|", false},  {"|http:|.info|.exe||0|1 |", false},
      {"|http:|.info|.exe||0|1|later|", true}, {"", false}};
  for (const auto& [block, keep] : cases) {
    TGFileInfo info;
    info.ConfigBlock = block;
    EXPECT_EQ(info.KeepBase(), keep) << block;
  }
}

TEST(TGFileInfo, ConfigurationItems) {
  TGFileInfo info;
  // Configuration items: update URL, info path, agent name, token, hidden switch. Download items:
  // URL, file name, download-only switch, token, size.
  info.ConfigBlock = "|http://updates.example/app/|C:\\dir\\Name.x.info|Agent.exe|TOKEN|1|";
  info.DownloadBlock = "|http://download.example/|Setup.exe|1|DLTOKEN|123456|";
  EXPECT_EQ(info.UpdateUrl(), "http://updates.example/app/");
  EXPECT_EQ(info.InfoFileName(), "Name.x.info");
  EXPECT_EQ(info.OriginalFileName(), "Name.original");
  EXPECT_EQ(info.AgentFileName(), "Agent.exe");
  EXPECT_EQ(info.PackageToken(false), "TOKEN");
  EXPECT_TRUE(info.Hidden());
  EXPECT_EQ(info.DownloadUrl(), "http://download.example/");
  EXPECT_EQ(info.DownloadFileName(), "Setup.exe");
  EXPECT_TRUE(info.DownloadOnly());
  EXPECT_EQ(info.DownloadToken(false), "DLTOKEN");
  EXPECT_EQ(info.DownloadSize(), "123456");

  // With no blocks at all, every item is empty and every switch is off.
  TGFileInfo empty;
  EXPECT_EQ(empty.UpdateUrl(), "");
  EXPECT_EQ(empty.DownloadSize(), "");
  EXPECT_FALSE(empty.Hidden());
  EXPECT_FALSE(empty.DownloadOnly());
}

TEST(TGFileInfo, InfoAndOriginalFileNames) {
  struct Case {
    const char* item;
    const char* info;
    const char* original;
  } cases[] = {
      {"Name.x.info", "Name.x.info", "Name.original"},
      {"Name", "Name", "Name.original"},
      {"C:Name.info", "Name.info", "Name.original"},
      {"a\\b:c\\Prod.info", "Prod.info", "Prod.original"},
      {"sub/Prod.info", "sub/Prod.info", "sub/Prod.original"},
      {".info", ".info", ".original"},
      {"dir.d\\Name", "Name", "Name.original"},
  };
  // Judging by these cases, the info name keeps only the text after the last backslash or colon; a
  // forward slash is kept. The original name cuts that result at its first dot and adds
  // ".original", so "dir.d\Name" gives "Name.original".
  for (auto& c : cases) {
    TGFileInfo info;
    info.ConfigBlock = std::string("|u|") + c.item + "|a|t|0|";
    EXPECT_EQ(info.InfoFileName(), c.info) << c.item;
    EXPECT_EQ(info.OriginalFileName(), c.original) << c.item;
  }
}

// Switches are on only for the exact text "1".
TEST(TGFileInfo, HiddenAndDownloadOnlyNeedExactlyOne) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"1", true}, {"1 ", false}, {"01", false}, {" 1", false}, {"0", false},
               {"", false}, {"true", false}};
  for (auto& c : cases) {
    TGFileInfo info;
    info.ConfigBlock = std::string("|u|i|a|t|") + c.value + "|";
    // The same value sits in item 4 of the configuration block and in item 2 of the download
    // block.
    info.DownloadBlock = std::string("|u|f|") + c.value + "|t|1|";
    EXPECT_EQ(info.Hidden(), c.on) << '"' << c.value << '"';
    EXPECT_EQ(info.DownloadOnly(), c.on) << '"' << c.value << '"';
  }
}

TEST(TGFileInfo, ReadsANamedFile) {
  PackageParts p = TypicalParts();
  // PackageEnd is set and bytes are appended after it, so the trailer is not at the end of the
  // file.
  p.writePackageEnd = true;
  p.appended = "signature";
  std::string bytes = BuildPackage(p);
  std::string path = ::testing::TempDir() + "ondrix_file_info_test.exe";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  TGFileInfo info(path);
  // The file is removed before the checks, so every checked value was read by the constructor.
  std::remove(path.c_str());
  EXPECT_TRUE(info.HasPackage());
  EXPECT_EQ(info.AgentFileName(), "ProductAgent.exe");
  EXPECT_EQ(info.Trailer.FilesCount, 7);
}

// SpaceNeeded[i] is 100 + i, so each result names its entry. Clusters below 512 use entry 0; each
// doubling from 512 moves up one entry, up to entry 8 at 65536. 3072 falls back to the 2048 entry,
// giving 103.
TEST(RequiredSpaceFor, PicksTheLargestClusterNotAboveTheDrives) {
  TPackTrailer t;
  for (int i = 0; i < 9; ++i) t.SpaceNeeded[i] = 100u + i;
  struct Case {
    uint32_t cluster;
    int entry;
  } cases[] = {{0, 0},    {511, 0},    {512, 1},      {1024, 2},      {2048, 3},
               {3072, 3}, {4096, 4},   {65536, 8},    {131072, 8},    {0xFFFFFFFFu, 8}};
  for (auto& c : cases)
    EXPECT_EQ(RequiredSpaceFor(t, c.cluster), 100.0 + c.entry) << c.cluster;
}

}  // namespace
