// Packages made by the writer, read back through the package reader.
#include <gtest/gtest.h>

#include <random>

#include "building/language_files.h"
#include "pack_test_util.h"
#include "package/byte_source.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "util/sub.h"

namespace {
// Static state, so every call continues one sequence shared by all tests in this file; two calls
// never return the same value twice in a row, which is what lets two encodings of one identity
// differ.
uint32_t Lcg() {
  static uint32_t state = 7;
  return state = state * 1103515245u + 12345u;
}

TEST(TokenRoundTrip, DecodeTokenGivesBackTheIdentity) {
  const std::string identities[] = {"A", "PRODUCT-0001", "PRODUCT-00012", "Name with | and *",
                                    "\x80\xFF high bytes", std::string(200, 'z')};
  for (const std::string& id : identities) {
    // Two encodings of the same identity draw different random values, so their texts differ while
    // both decode back to it.
    std::string first = EncodeToken(id, Lcg), second = EncodeToken(id, Lcg);
    EXPECT_EQ(DecodeToken(first), id);
    EXPECT_EQ(DecodeToken(second), id);
    EXPECT_NE(first, second) << "a token keeps no fixed text for an identity";
  }
  // Distinct identities must stay distinct after a round trip, even when they differ only by a
  // final letter or a trailing space.
  EXPECT_NE(DecodeToken(EncodeToken("PRODUCT-A", Lcg)), DecodeToken(EncodeToken("PRODUCT-B", Lcg)));
  EXPECT_NE(DecodeToken(EncodeToken("PRODUCT", Lcg)), DecodeToken(EncodeToken("PRODUCT ", Lcg)));
}

// Every key the stub reads, with its default, must be in the built-in English section.
TEST(PackageRoundTrip, EveryFieldAndBlockReadsBack) {
  PackageLayout layout;
  std::vector<LanguageSection> sections;
  std::vector<std::string> warnings;
  std::string error;
  // Builds the built-in language sections with the product name "Demo Product"; that name later
  // replaces the s0 and Attention texts.
  ASSERT_TRUE(BuildLanguageSections({{}, "Demo Product", 0}, sections, warnings, error)) << error;
  // A second section so that a language id can pick something other than English.
  sections.push_back({"German", {{"s1", "Dateien werden entpackt..."}}});
  layout.LangBlock = EncodeLanguageBlock(sections);
  layout.ConfigBlock = EncodeConfigBlock(
      {"http://127.0.0.1/upd", "demo.info", "DemoAgent.exe", EncodeToken("DEMO", Lcg), true});
  layout.DownloadBlock =
      EncodeDownloadBlock({"http://127.0.0.1/dl", "setup.exe", true, EncodeToken("WEB", Lcg), 42});
  layout.Options = OptConfirmTempDrive | OptSpanCd | OptShowActivityBar | OptAgentLog;
  layout.DownloadMode = layout.AskBeforeDownload = layout.CreateAgent = true;
  MemoryVolumes out;
  PackageWriter w(out, layout);
  ASSERT_TRUE(w.Begin(FakeStub(4096)));
  ASSERT_TRUE(w.Finish());
  // Only one volume is written here, because no maximum volume size is set.
  MemorySource source(out.Volumes[0]);
  TGFileInfo info(source);
  ASSERT_TRUE(info.HasPackage());
  EXPECT_TRUE(info.ConfirmTempDrive() && info.SpanCd() && info.ShowActivityBar() &&
              info.AgentLog() && info.DownloadMode() && info.AskBeforeDownload() &&
              info.CreateAgent());
  EXPECT_FALSE(info.IsAgent());
  // The language, config and download blocks: three, because a download block was given.
  EXPECT_EQ(info.Trailer.BlockCount, 3);
  EXPECT_EQ(info.UpdateUrl(), "http://127.0.0.1/upd");
  EXPECT_EQ(info.InfoFileName(), "demo.info");
  // The config block holds no original name; the reader gives the info name with .original in
  // place of .info.
  EXPECT_EQ(info.OriginalFileName(), "demo.original");
  EXPECT_EQ(info.AgentFileName(), "DemoAgent.exe");
  // Tokens are stored encoded; PackageToken(true) returns the decoded identity.
  EXPECT_EQ(info.PackageToken(true), "DEMO");
  EXPECT_TRUE(info.Hidden());
  EXPECT_EQ(info.DownloadUrl(), "http://127.0.0.1/dl");
  EXPECT_EQ(info.DownloadFileName(), "setup.exe");
  EXPECT_TRUE(info.DownloadOnly());
  EXPECT_EQ(info.DownloadToken(true), "WEB");
  EXPECT_EQ(info.DownloadSize(), "42");

  // The chosen section is cached, so it is reset before each language id is set and again at the
  // end to leave the global state clean.
  ResetChosenLanguageSection();
  SetUserLanguageId(9);
  for (const auto& [key, value] : BuiltInEnglishTexts()) {
    // Every English key must read back with its built-in text, except the two that take the
    // product name.
    std::string expected = key == "s0" || key == "Attention" ? "Demo Product" : value;
    EXPECT_EQ(info.LangString(key, "missing"), expected) << key;
  }
  EXPECT_EQ(info.FontName(), "Tahoma");
  ResetChosenLanguageSection();
  SetUserLanguageId(7);
  // Language id 7 now selects the German section added above, so s1 comes from there.
  EXPECT_EQ(info.LangString("s1", ""), "Dateien werden entpackt...");
  ResetChosenLanguageSection();
}

// The keep-base item follows the five every stub reads: with it or without, those read the
// same, and a package written without it reads as off.
TEST(KeepBaseRoundTrip, ReadsBackAndLeavesTheOtherItemsAlone) {
  // All four combinations, so a keep-base item cannot shift Hidden and Hidden cannot leak into
  // KeepBase.
  for (bool keep : {false, true}) {
    for (bool hidden : {false, true}) {
      PackageConfig config{"http://127.0.0.1/upd", "demo.info", "DemoAgent.exe",
                           EncodeToken("DEMO", Lcg), hidden};
      config.KeepBase = keep;
      PackageLayout layout;
      layout.LangBlock = EncodeLanguageBlock({{"English", {}}});
      layout.ConfigBlock = EncodeConfigBlock(config);
      layout.CreateAgent = true;
      MemoryVolumes out;
      PackageWriter w(out, layout);
      ASSERT_TRUE(w.Begin(FakeStub(4096)));
      ASSERT_TRUE(w.Finish());
      MemorySource source(out.Volumes[0]);
      TGFileInfo info(source);
      ASSERT_TRUE(info.HasPackage());
      EXPECT_EQ(info.KeepBase(), keep) << "hidden " << hidden;
      EXPECT_EQ(info.Hidden(), hidden) << "keep " << keep;
      EXPECT_EQ(info.UpdateUrl(), "http://127.0.0.1/upd");
      EXPECT_EQ(info.AgentFileName(), "DemoAgent.exe");
      EXPECT_EQ(info.PackageToken(true), "DEMO");
      // The keep-base item is written as a sixth item only when it is on; a block of five reads as
      // off.
      EXPECT_EQ(SUB::Count(info.ConfigBlock), keep ? 6 : 5);
    }
  }
}

TEST(PackageChecksumRoundTrip, ReaderAgreesWithTheWriter) {
  // Stub and content sizes land on both sides of 4096-byte block edges and word edges, so the
  // reader's block arithmetic is checked at its boundaries.
  for (size_t stub : {size_t(512), size_t(1024), size_t(3000)}) {
    for (size_t content : {size_t(0), size_t(1), size_t(3), size_t(4000), size_t(4093),
                           size_t(20000), size_t(49000)}) {
      PackageLayout layout;
      layout.LangBlock = EncodeLanguageBlock({{"English", {}}});
      layout.ConfigBlock = EncodeConfigBlock({});
      layout.Level = 0;
      MemoryVolumes out;
      PackageWriter w(out, layout);
      ASSERT_TRUE(w.Begin(FakeStub(stub)));
      ASSERT_TRUE(w.AddChunk("f.bin", 0, std::string(content, '\x5A')));
      ASSERT_TRUE(w.Finish());
      MemorySource source(out.Volumes[0]);
      TPackTrailer t = ReadTrailer(source);
      EXPECT_EQ(PackageChecksum(source, t.TrailerSize), t.Checksum)
          << "stub " << stub << ", content " << content;
      // Whether a checksum is stored depends only on the volume size: above ChecksumSizeLimit the
      // trailer carries NoChecksum. At or below it, the reader's sum must match.
      EXPECT_EQ(t.Checksum == NoChecksum, out.Volumes[0].size() > ChecksumSizeLimit);
    }
  }
}

TEST(SpaceNeededRoundTrip, ReaderPicksTheEntryForEachClusterSize) {
  PackageLayout layout;
  layout.LangBlock = EncodeLanguageBlock({{"English", {}}});
  layout.ConfigBlock = EncodeConfigBlock({});
  MemoryVolumes out;
  PackageWriter w(out, layout);
  ASSERT_TRUE(w.Begin(FakeStub()));
  // The zero-size file checks that an empty file adds nothing at any cluster size.
  const uint64_t sizes[] = {1, 700, 5000, 70000, 0};
  for (size_t i = 0; i < std::size(sizes); ++i)
    ASSERT_TRUE(w.AddChunk(std::string("f").append(std::to_string(i)), 0, std::string(sizes[i], 'a')));
  ASSERT_TRUE(w.Finish());
  MemorySource source(out.Volumes[0]);
  TPackTrailer t = ReadTrailer(source);
  struct Case {
    uint32_t cluster, rounding;
  };
  // Clusters below 512 count exact bytes. Any other cluster uses the largest table size not above
  // it, so 3072 uses 2048 and 131072 uses 65536. Worked for 3072: 1 and 700 become 2048 each, 5000
  // becomes 6144, 70000 becomes 71680, and 0 stays 0, for 81920 in all.
  const Case cases[] = {{0, 1},        {256, 1},       {512, 512},     {1024, 1024},
                        {3072, 2048},  {4096, 4096},   {8192, 8192},   {16384, 16384},
                        {32768, 32768}, {65536, 65536}, {131072, 65536}};
  for (const Case& c : cases) {
    uint64_t expected = 0;
    // Rounds each size up to a multiple of the rounding, the same sum the writer's space table
    // keeps per cluster size.
    for (uint64_t n : sizes) expected += (n + c.rounding - 1) / c.rounding * c.rounding;
    EXPECT_EQ(RequiredSpaceFor(t, c.cluster), double(expected)) << "cluster " << c.cluster;
  }
}
}  // namespace
