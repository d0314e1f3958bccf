/*
 * Tests the package writer and the encoders it relies on: delimited lists, header blocks, DOS
 * timestamps, chunk encoding, the space table, the volume checksum, tokens and moving a PE header
 * to offset 256. Whole-package tests drive PackageWriter through Begin with a stub, AddChunk per
 * file piece, then Finish into MemoryVolumes. They read the trailer from each volume's end and
 * walk chunks from its PackageStart. The helpers SmallLayout, Files and PeImage build the inputs
 * and rebuild what the stub would extract.
 */
#include "package/package_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "package/chunk.h"
#include "pack_test_util.h"

namespace {
// One English section and a default config: two header blocks and no download block, so a trailer
// from this layout counts two blocks.
PackageLayout SmallLayout() {
  PackageLayout layout;
  layout.LangBlock = EncodeLanguageBlock({{"English", {{"s0", "Demo"}}}});
  layout.ConfigBlock = EncodeConfigBlock({});
  return layout;
}


// What the stub would write: same-name chunks appended, in order.
std::map<std::string, std::string> Files(const std::vector<RawChunk>& chunks) {
  std::map<std::string, std::string> files;
  for (const RawChunk& c : chunks) {
    // A positive length marks a zlib stream and a negative one a raw record, as EncodeChunk writes
    // them.
    std::string record = c.Length > 0 ? Inflated(c.Body) : c.Body;
    std::string header, content;
    SplitRecord(record, header, content);
    // The record header starts with its delimiter character, and the name is its first item.
    std::string name = header.substr(1, header.find(header[0], 1) - 1);
    // Cuts at "*" so a launch entry such as "Engine.exe* /X" keys as Engine.exe. Map keys are
    // case-sensitive, so names spelled in different case stay apart here.
    files[name.substr(0, name.find('*'))] += content;
  }
  return files;
}

// MakeList uses the first delimiter, in a fixed order, that occurs in no item: "x* /Y|" holds "|"
// and "*", so "~" is chosen.
TEST(MakeList, ChoosesTheFirstFreeDelimiter) {
  struct Case {
    std::vector<std::string> items;
    std::string expected;
  };
  const Case cases[] = {
      {{"a", "b"}, "|a|b|"},
      {{"", ""}, "|||"},
      {{"a|b", "c"}, "*a|b*c*"},
      {{"x* /Y|", "5"}, "~x* /Y|~5~"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeList(c.items), c.expected);
  // A single item containing every candidate leaves no delimiter, and the empty result marks
  // failure; a NUL byte is refused the same way.
  EXPECT_EQ(MakeList({"|*~^!@#$&\xFF"}), "");
  EXPECT_EQ(MakeList({std::string("a\0b", 3)}), "");
}

// In the language block, \2 opens and closes each section and \1 separates the name and its
// key=value pairs. A \1 in a value, an "=" in a key or an empty section name each make the whole
// block empty.
TEST(HeaderBlocks, HaveTheirFixedShape) {
  EXPECT_EQ(EncodeLanguageBlock({{"English", {{"Charset", "0"}, {"FontSize", "8"}}},
                                 {"German", {{"s1", ""}}}}),
            "\2\1English\1Charset=0\1FontSize=8\1\2\1German\1s1=\1\2");
  EXPECT_EQ(EncodeLanguageBlock({{"Bad", {{"k", "a\1b"}}}}), "");
  EXPECT_EQ(EncodeLanguageBlock({{"Bad", {{"k=x", "v"}}}}), "");
  EXPECT_EQ(EncodeLanguageBlock({{"", {}}}), "");
  // Default config fields still carry their fixed parts, and Hidden is written as 0 or 1.
  EXPECT_EQ(EncodeConfigBlock({}), "|http:|.info|.exe||0|");
  EXPECT_EQ(EncodeConfigBlock({"http://h/u", "p.info", "Agent.exe", "TOK", true}),
            "|http://h/u|p.info|Agent.exe|TOK|1|");
  PackageConfig keep{"http://h/u", "p.info", "Agent.exe", "TOK", false};
  keep.KeepBase = true;
  // KeepBase appends a sixth item only when set.
  EXPECT_EQ(EncodeConfigBlock(keep), "|http://h/u|p.info|Agent.exe|TOK|0|1|");
  EXPECT_EQ(EncodeDownloadBlock({"http://h", "setup.exe", true, "T", 123456}),
            "|http://h|setup.exe|1|T|123456|");
}

TEST(DosDateTime, PacksAndClampsTheFields) {
  EXPECT_EQ(DosDateTime(2024, 3, 7, 13, 45, 30), 0x58676DAFu);
  // DOS times hold seconds in two-second steps, so an odd second rounds down.
  EXPECT_EQ(DosDateTime(2024, 3, 7, 13, 45, 31), 0x58676DAFu);  // two-second steps
  // Years before the first the format holds clamp to its start; years after its last clamp to its
  // last value.
  EXPECT_EQ(DosDateTime(1970, 1, 1, 0, 0, 0), DosDateTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(DosDateTime(2200, 6, 1, 0, 0, 0), DosDateTime(2107, 12, 31, 23, 59, 58));
  // The two extreme values and a leap day must split back into the same fields.
  const DosFields cases[] = {{1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58},
                             {2000, 2, 29, 12, 30, 44}};
  for (const DosFields& f : cases) {
    DosFields back = SplitDosDateTime(DosDateTime(f.Year, f.Month, f.Day, f.Hour, f.Minute,
                                                  f.Second));
    EXPECT_EQ(back.Year, f.Year);
    EXPECT_EQ(back.Month, f.Month);
    EXPECT_EQ(back.Day, f.Day);
    EXPECT_EQ(back.Hour, f.Hour);
    EXPECT_EQ(back.Minute, f.Minute);
    EXPECT_EQ(back.Second, f.Second);
  }
}

TEST(EncodeChunk, WritesZlibStreamsUnlessRawStoreIsAsked) {
  std::string text = FileRecord("a.txt", 77, std::string(5000, 'q'));
  // 200000 random bytes plus an 11-byte header: (200011 + 65534) / 65535 gives four stored blocks.
  std::string noise = FileRecord("b.bin", 77, RandomBytes(200000, 9));  // four stored blocks
  enum Form { Compressed, StoredBlocks, Raw };
  struct Case {
    const std::string* record;
    int level;
    bool rawStore;
    Form form;
  };
  // Level 0 always stores. Random data gives stored blocks even at level 9. rawStore writes the
  // record itself only when compressing would not help, so text at level 9 is still compressed.
  const Case cases[] = {{&text, 0, false, StoredBlocks},  {&text, 1, false, Compressed},
                        {&text, 9, false, Compressed},    {&noise, 9, false, StoredBlocks},
                        {&noise, 0, false, StoredBlocks}, {&text, 0, true, Raw},
                        {&text, 9, true, Compressed},     {&noise, 9, true, Raw}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.rawStore ? ", raw store" : "") +
                 ", record of " + std::to_string(c.record->size()) + " bytes");
    std::string chunk;
    ASSERT_FALSE(EncodeChunk(*c.record, c.level, c.rawStore, chunk));
    int32_t length = int32_t(Le32At(chunk, 0));
    // The length word's magnitude is always the body size, and its sign tells zlib from raw.
    EXPECT_EQ(size_t(length < 0 ? -length : length), chunk.size() - 4);
    EXPECT_EQ(length > 0, c.form != Raw);
    std::string body = chunk.substr(4);
    EXPECT_EQ(length > 0 ? Inflated(body) : body, *c.record);
    // Stored blocks cost the zlib header and Adler-32 and five bytes per block of 64 KiB.
    size_t blocks = (c.record->size() + 65534) / 65535;
    if (c.form == StoredBlocks) {
      // The 6 covers the 2-byte zlib header and the 4-byte Adler-32.
      EXPECT_LE(body.size(), c.record->size() + 6 + 5 * blocks);
    } else if (c.form == Compressed) {
      EXPECT_LT(body.size(), c.record->size() / 2);
    }
  }
  // A record is the delimited name and time, a NUL, then the content: 18 header characters + 1 + 2
  // = 21 bytes.
  EXPECT_EQ(FileRecord("Engine.exe* /X", 5, "ab"), std::string("|Engine.exe* /X|5|\0ab", 21));
}

// Adler-32 sees every change of one byte, and the stored blocks' own lengths are checked
// against their complements: a flipped byte of such a chunk either fails or, in the unused
// bits after a block header, changes nothing. It never yields a different record.
TEST(EncodeChunk, NoFlippedByteOfAStoredBlockChunkYieldsADifferentRecord) {
  // DecompressChunk returns an error on failure; only when it succeeds must the output still equal
  // the original record.
  auto check = [](const std::string& body, const std::string& record, size_t at, uint8_t mask) {
    std::string bad = body;
    bad[at] = char(bad[at] ^ mask);
    std::string out;
    if (!DecompressChunk(bad, out)) {
      EXPECT_EQ(out, record) << "byte " << at << " mask " << int(mask);
    }
  };
  // Random content at level 9 comes out as stored blocks, which is the form under test.
  auto encoded = [](const std::string& record) {
    std::string chunk;
    EXPECT_FALSE(EncodeChunk(record, 9, false, chunk));
    return chunk;
  };
  std::string small = FileRecord("s.bin", 1, RandomBytes(700, 4));
  std::string body = encoded(small).substr(4);
  for (size_t at = 0; at < body.size(); ++at)
    for (uint8_t mask : {0x01, 0x80, 0xFF}) check(body, small, at, mask);
  // Block boundaries of a larger chunk: the byte before, the block header, the byte after.
  std::string large = FileRecord("l.bin", 1, RandomBytes(150000, 5));
  body = encoded(large).substr(4);
  // After the 2-byte zlib header, each full stored block is 5 header bytes plus 65535 data bytes,
  // so block headers sit at 2, 65542 and 131082. The flips hit the byte before, the block-type
  // byte, a length byte, the first data byte and the last byte.
  for (size_t header : {size_t(2), size_t(2 + 65540), size_t(2 + 2 * 65540)})
    for (size_t at : {header - 1, header, header + 2, header + 5, body.size() - 1})
      for (uint8_t mask : {0x01, 0x10}) check(body, large, at, mask);
  // A flip inside the content is always caught.
  body[body.size() / 2] ^= 0x01;
  std::string out;
  // True here means DecompressChunk reported an error.
  EXPECT_TRUE(DecompressChunk(body, out));
}

TEST(SpaceTable, RoundsEveryFileToTheClusterSize) {
  // Nine entries for cluster sizes 1 to 65536, doubling each time; the zero-size file adds nothing
  // to any entry.
  auto t = SpaceTable({0, 1, 512, 513, 70000});
  const uint32_t clusters[] = {1, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
  for (int i = 0; i < 9; ++i) {
    uint32_t c = clusters[i];
    auto up = [c](uint64_t n) { return (n + c - 1) / c * c; };
    EXPECT_EQ(t[i], up(1) + up(512) + up(513) + up(70000)) << "cluster " << c;
    EXPECT_EQ(t[i] % c, 0u);
  }
  EXPECT_EQ(t[0], 1u + 512 + 513 + 70000);
  // At 512: 1 and 512 take one cluster each, 513 takes two, and 70000 takes 137 clusters, which is
  // 70144 bytes.
  EXPECT_EQ(t[1], 512u + 512 + 1024 + 70144);
  // At 65536 the three small files take one cluster each and 70000 takes two: five clusters.
  EXPECT_EQ(t[8], 65536u * 5);
  // Sums saturate at UINT32_MAX; for larger clusters the saturated value is cut down to a whole
  // number of clusters.
  auto huge = SpaceTable({uint64_t(3) << 30, uint64_t(3) << 30});  // 6 GiB does not fit
  EXPECT_EQ(huge[0], UINT32_MAX);
  EXPECT_EQ(huge[8], UINT32_MAX / 65536 * 65536);
}

// Hand-computed sums: the words are all 1, so each counted word adds 1 and each 4096-byte block
// that leaves more than 4 bytes to count adds 1234.
TEST(VolumeChecksum, MatchesTheReaderArithmetic) {
  // Every little-endian 4-byte word equals 1, so a sum counts words plus the per-block constant.
  auto ones = [](size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i + 4 <= size; i += 4) s[i] = 1;
    return s;
  };
  // 16 bytes before a 74-byte trailer: the words ending 8 bytes or less before it do not count.
  EXPECT_EQ(VolumeChecksum(ones(16 + 74), 74), 2u);
  // 5000 bytes before the trailer: 1024 words and 1234 for the first block, 224 words after.
  EXPECT_EQ(VolumeChecksum(ones(5000 + 74), 74), 1024u + 1234 + 224);
  // An executable with PackageEnd: counting starts at 512 and ends at PackageEnd.
  std::string exe = ones(2048);
  // "MZ" and "PE" at the header offset make it count as an executable, so counting starts at byte
  // 512.
  exe.replace(0, 2, "MZ");
  exe.replace(256, 2, "PE");
  PutPackageEnd(exe, 1600);  // bytes after 1600 are outside the package
  // 1014 bytes to count: the words k with 1014 - 4k > 4 are k = 1 .. 252.
  EXPECT_EQ(VolumeChecksum(exe, 74), 252u);
  // The size limit falls between these two cases: 51200 bytes still get a checksum, and one byte
  // more gives NoChecksum.
  EXPECT_EQ(VolumeChecksum(std::string(51201, '\0'), 74), NoChecksum);
  EXPECT_NE(VolumeChecksum(ones(51200), 74), NoChecksum);
}

TEST(PackageWriter, WritesStubHeadersChunksAndTrailer) {
  MemoryVolumes out;
  PackageLayout layout = SmallLayout();
  layout.Options = OptConfirmTempDrive | OptShowActivityBar;
  layout.CreateAgent = true;
  PackageWriter w(out, layout);
  std::string stub = FakeStub();
  // Begin copies the stub and writes the two header blocks before any file chunk.
  ASSERT_TRUE(w.Begin(stub));
  std::string big = RandomBytes(10000, 4);
  ASSERT_TRUE(w.AddChunk("Engine.exe* /X", 0x58676DAF, "engine"));
  ASSERT_TRUE(w.AddChunk("data\\big.bin", 1, big.substr(0, 4096)));
  ASSERT_TRUE(w.AddChunk("data\\big.bin", 1, big.substr(4096, 4096)));
  // Windows names ignore case, so this continues data\big.bin: three files in the trailer and one
  // 10000-byte entry in the space table.
  ASSERT_TRUE(w.AddChunk("DATA\\BIG.BIN", 1, big.substr(8192)));  // same file to Windows
  ASSERT_TRUE(w.AddChunk("empty.txt", 0, ""));
  ASSERT_TRUE(w.Finish()) << w.Error();
  ASSERT_EQ(out.Volumes.size(), 1u);
  const std::string& v = out.Volumes[0];

  // Bytes 248 to 255 are the only stub bytes changed: a zero word and PackageEnd, which here
  // equals the volume size.
  EXPECT_EQ(v.substr(0, 248), stub.substr(0, 248));
  EXPECT_EQ(v.substr(256, stub.size() - 256), stub.substr(256));
  EXPECT_EQ(Le32At(v, 248), 0u);
  EXPECT_EQ(Le32At(v, 252), v.size());
  TPackTrailer t = TrailerAtEnd(v);
  EXPECT_EQ(t.Reserved0, 1);
  EXPECT_EQ(t.BlockCount, 2);
  EXPECT_EQ(t.PackageStart, stub.size());
  // A file split over several chunks or case spellings is still counted once.
  EXPECT_EQ(t.FilesCount, 3);  // three files, one step each
  EXPECT_EQ(t.Magic, PackageMagic);
  EXPECT_EQ(t.Checksum, VolumeChecksum(v, TrailerBytes));
  EXPECT_NE(t.Checksum, NoChecksum);
  EXPECT_EQ(t.Options, OptConfirmTempDrive | OptShowActivityBar);
  EXPECT_EQ(t.CreateAgent, 1);
  EXPECT_EQ(t.DownloadMode + t.AskBeforeDownload + t.IsAgent, 0);
  EXPECT_EQ(t.TrailerSize, 74u);
  // File sizes 6, 10000 and 0, in the order the files were first added.
  EXPECT_EQ(t.SpaceNeeded, SpaceTable({6, 10000, 0}));

  std::vector<RawChunk> chunks;
  ASSERT_TRUE(WalkChunks(v, t.PackageStart, chunks));
  // The two header blocks, then one chunk per AddChunk call.
  ASSERT_EQ(chunks.size(), 2u + 5u);
  EXPECT_EQ(chunks[0].Body, layout.LangBlock);
  EXPECT_EQ(chunks[1].Body, layout.ConfigBlock);
  chunks.erase(chunks.begin(), chunks.begin() + 2);
  auto files = Files(chunks);
  EXPECT_EQ(files["Engine.exe"], "engine");
  EXPECT_EQ(files["data\\big.bin"] + files["DATA\\BIG.BIN"], big);
  EXPECT_EQ(files.count("empty.txt"), 1u);
}

TEST(PackageWriter, SplitsIntoVolumesThatEachCarryATrailer) {
  MemoryVolumes out;
  PackageLayout layout = SmallLayout();
  // Level 0 and random content keep chunk sizes near their content, so 3000-byte volumes must
  // split into several.
  layout.Level = 0;
  layout.MaxVolumeSize = 3000;
  layout.Options = OptSpanCd;
  PackageWriter w(out, layout);
  ASSERT_TRUE(w.Begin(FakeStub(1500)));
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 6; ++i) {
    std::string name = "f" + std::to_string(i) + ".dat", content = RandomBytes(700 + 50 * i, i);
    for (size_t at = 0; at < content.size(); at += 500)
      ASSERT_TRUE(w.AddChunk(name, 9, std::string_view(content).substr(at, 500))) << w.Error();
    expected[name] = content;
  }
  ASSERT_TRUE(w.Finish()) << w.Error();
  int volumes = int(out.Volumes.size());
  ASSERT_GE(volumes, 3);
  EXPECT_EQ(w.VolumeCount(), volumes);

  std::vector<RawChunk> chunks;
  for (int i = 0; i < volumes; ++i) {
    const std::string& v = out.Volumes[size_t(i)];
    SCOPED_TRACE("volume " + std::to_string(i + 1));
    EXPECT_LE(v.size(), 3000u);
    TPackTrailer t = TrailerAtEnd(v);
    EXPECT_EQ(t.Magic, PackageMagic);
    // Every trailer carries the same count, and each extra volume adds one step to it.
    EXPECT_EQ(t.FilesCount, 6 + volumes - 1);
    // OptMoreVolumes is set on every volume but the last.
    EXPECT_EQ(bool(t.Options & OptMoreVolumes), i + 1 < volumes);
    EXPECT_TRUE(t.Options & OptSpanCd);
    EXPECT_EQ(t.Checksum, VolumeChecksum(v, TrailerBytes));
    // Only the first volume carries the stub; later ones start their chunks at byte 0.
    EXPECT_EQ(t.PackageStart, i == 0 ? 1500u : 0u);
    if (i > 0) {
      EXPECT_NE(v.substr(0, 2), "MZ");
    }
    size_t before = chunks.size();
    ASSERT_TRUE(WalkChunks(v, t.PackageStart, chunks));
    EXPECT_GT(chunks.size(), before);  // the stub reads at least one chunk per volume
  }
  EXPECT_EQ(Le32At(out.Volumes[0], 252), out.Volumes[0].size());
  // The header blocks appear once, at the start of the first volume.
  chunks.erase(chunks.begin(), chunks.begin() + 2);
  EXPECT_EQ(Files(chunks), expected);
}

TEST(PackageWriter, RefusesWhatTheStubCouldNotUse) {
  struct Case {
    const char* what;
    uint64_t maxVolume;
    std::string stub;
    std::string name;
    size_t contentSize;
    const char* errorPart;
  };
  // Volume limits, a stub shorter than the 512-byte minimum, and names with a parent folder, a
  // device name or a character Windows refuses.
  const Case cases[] = {
      {"chunk larger than a volume", 2500, FakeStub(1000), "big.bin", 3000, "does not fit"},
      {"headers larger than a volume", 1000, FakeStub(1000), "", 0, "do not fit"},
      {"stub too short", 0, "MZ", "", 0, "stub"},
      {"parent folder", 0, FakeStub(), "..\\evil.exe", 1, "unsafe file name"},
      {"device", 0, FakeStub(), "sub\\con.txt", 1, "unsafe file name"},
      {"launch name", 0, FakeStub(), "a?b.exe* /X", 1, "unsafe file name"},
  };
  for (const Case& c : cases) {
    MemoryVolumes out;
    PackageLayout layout = SmallLayout();
    layout.Level = 0;
    layout.MaxVolumeSize = c.maxVolume;
    PackageWriter w(out, layout);
    // Begin may already fail, and short-circuiting then skips AddChunk, so Error holds whichever
    // step failed.
    bool ok = w.Begin(c.stub) && (c.name.empty() || w.AddChunk(c.name, 0, RandomBytes(c.contentSize, 1)));
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(w.Error().find(c.errorPart), std::string::npos) << c.what << ": " << w.Error();
  }
}

TEST(PackageWriter, RefusesAChunkLargerThanTheStubHolds) {
  MemoryVolumes out;
  PackageWriter w(out, SmallLayout());
  ASSERT_TRUE(w.Begin(FakeStub()));
  // The content alone fills the stub's limit: with its record header the chunk exceeds it.
  EXPECT_FALSE(w.AddChunk("big.bin", 0, std::string(MaxChunkBytes, 'x')));
  EXPECT_NE(w.Error().find("the stub holds in memory"), std::string::npos) << w.Error();
}

TEST(PackageWriter, DownloadStubCarriesThreeBlocksAndNoFiles) {
  MemoryVolumes out;
  PackageLayout layout = SmallLayout();
  layout.DownloadBlock = EncodeDownloadBlock({"http://127.0.0.1:8000", "setup.exe", false, "T", 9});
  layout.DownloadMode = layout.AskBeforeDownload = true;
  PackageWriter w(out, layout);
  ASSERT_TRUE(w.Begin(FakeStub()));
  ASSERT_TRUE(w.Finish());
  const std::string& v = out.Volumes.at(0);
  TPackTrailer t = TrailerAtEnd(v);
  EXPECT_EQ(t.BlockCount, 3);
  EXPECT_EQ(t.FilesCount, 0);
  EXPECT_EQ(t.DownloadMode, 1);
  EXPECT_EQ(t.AskBeforeDownload, 1);
  // With no files, every space entry is zero.
  EXPECT_EQ(t.SpaceNeeded, (std::array<uint32_t, 9>{}));
  std::vector<RawChunk> chunks;
  ASSERT_TRUE(WalkChunks(v, t.PackageStart, chunks));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[2].Body, layout.DownloadBlock);
}

TEST(EncodeToken, HasTheTokenFormAndLength) {
  uint32_t state = 1;
  auto random = [&] { return state = state * 1103515245u + 12345u; };
  struct Case {
    std::string identity;
    size_t length;
  };
  // Lengths are 10 + 2 × max(n, 12): 34 for 1 to 12 characters, 36 for 13 and 410 for 200. Empty
  // and 201-character identities give an empty token.
  const Case cases[] = {{"a", 34}, {"PRODUCT-0001", 34}, {"PRODUCT-00012", 36},
                        {std::string(200, 'x'), 410}, {"", 0}, {std::string(201, 'x'), 0}};
  for (const Case& c : cases) {
    std::string token = EncodeToken(c.identity, random);
    EXPECT_EQ(token.size(), c.length) << c.identity;
    // Every character comes from a 16-letter alphabet, b to k and s to x.
    for (char ch : token) EXPECT_TRUE((ch >= 'b' && ch <= 'k') || (ch >= 's' && ch <= 'x')) << ch;
  }
}
}  // namespace

namespace {
// A minimal PE image: DOS header pointing at `at`, COFF header with `sections` sections, a
// 224-byte optional header whose SizeOfHeaders is `headerArea`, section table, section data.
std::string PeImage(size_t at, int sections, uint32_t headerArea, size_t total = 4096) {
  std::string s(total, '\0');
  auto* p = reinterpret_cast<uint8_t*>(s.data());
  s.replace(0, 2, "MZ");
  s.replace(0x40, 16, "DOS stub text...");
  PutLe32(p + 0x3C, uint32_t(at));
  s.replace(at, 4, std::string("PE\0\0", 4));
  // NumberOfSections sits 6 bytes into the COFF header that follows the "PE\0\0" signature.
  p[at + 6] = uint8_t(sections);
  // SizeOfOptionalHeader, 20 bytes past the signature, set to 224.
  p[at + 20] = 224;
  // SizeOfHeaders sits 60 bytes into the optional header, which begins 24 bytes past the
  // signature.
  PutLe32(p + at + 24 + 60, headerArea);
  // Nonzero directory bytes so that a moved header can be told apart from zeros.
  for (size_t i = 0; i < 224 - 64; ++i) p[at + 24 + 64 + i] = uint8_t(i + 1);  // directories
  // The section table follows the 4-byte signature, the 20-byte COFF header and the 224-byte
  // optional header, at 248, with 40 bytes per entry.
  for (int i = 0; i < sections; ++i) s.replace(at + 248 + 40 * size_t(i), 6, ".sec" + std::to_string(i) + "x");
  // Section data from SizeOfHeaders on, filled with a pattern that must stay unmoved.
  for (size_t i = headerArea; i < total; ++i) p[i] = uint8_t(i * 7 + 1);
  return s;
}

TEST(PlacePeHeaderAt256, MovesTheHeadersAndKeepsTheSections) {
  struct Case {
    size_t at;
    int sections;
  };
  // Header starts before 256, overlapping 256, after 256 and at 256 itself. With 10 sections at
  // 0x80, the 648 header bytes end at 904, still below 0x400.
  for (Case c : {Case{0x80, 10}, Case{0xC8, 3}, Case{0x180, 4}, Case{256, 5}}) {
    std::string image = PeImage(c.at, c.sections, 0x400);
    std::string original = image;
    size_t length = 248 + 40 * size_t(c.sections);
    ASSERT_TRUE(PlacePeHeaderAt256(image)) << c.at;
    EXPECT_EQ(image.size(), original.size());
    EXPECT_EQ(Le32At(image, 0x3C), 256u);
    EXPECT_EQ(image.substr(256, length), original.substr(c.at, length)) << c.at;
    EXPECT_EQ(image.substr(0x400), original.substr(0x400)) << "section data moved";
    EXPECT_EQ(image.substr(0x40, 16), "DOS stub text...");
    // The eight bytes before 256 must be zero, where the writer later puts PackageEnd.
    EXPECT_EQ(image.substr(248, 8), std::string(8, '\0'));
    // The gap between the moved table and the section data must be zeroed, with no old header
    // bytes left.
    EXPECT_EQ(image.find_first_not_of('\0', 256 + length), 0x400u) << "stale header bytes left";
  }
}

TEST(PlacePeHeaderAt256, RefusesImagesItCannotPlace) {
  std::string noRoom = PeImage(0x80, 10, 0x300);  // 256 + 648 > 0x300
  std::string notMz = PeImage(0x80, 2, 0x400);
  notMz[0] = 'X';
  std::string noPe = PeImage(0x80, 2, 0x400);
  noPe[0x81] = 'X';
  std::string beyond = PeImage(0x80, 2, 0x400);
  PutLe32(reinterpret_cast<uint8_t*>(beyond.data()) + 0x3C, 100000);
  std::string busy = PeImage(0x80, 2, 0x400);
  // A nonzero byte past the end of the 2-section table means that space is in use, so the headers
  // cannot move over it.
  busy[0x80 + 248 + 80 + 20] = 'D';  // something lives right after the section table
  for (std::string* image : {&noRoom, &notMz, &noPe, &beyond, &busy}) {
    std::string before = *image;
    EXPECT_FALSE(PlacePeHeaderAt256(*image));
    // PlacePeHeaderAt256 must leave a refused image byte for byte as it was.
    EXPECT_EQ(*image, before) << "a refused image stays as it was";
  }
  std::string tiny = "MZ";
  EXPECT_FALSE(PlacePeHeaderAt256(tiny));
}
}  // namespace
