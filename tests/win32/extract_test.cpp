/*
 * Tests for the Windows package extractor. Each test builds setup volumes byte by byte (a fake
 * stub image, length-prefixed header blocks, file chunks and an encoded trailer with checksum),
 * writes them into a per-test source folder, runs ExtractPackage into a nested target, and checks
 * the files, the launch entry, the progress calls, the error boxes and the disk prompts. The
 * fixture collects every callback into vectors, and answer_ decides what a disk prompt returns.
 * Further volumes of a set sit beside the first under names such as "setup.exe.002".
 */
#include "package/extract_win32.h"

#include <windows.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "package/chunk.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

namespace {

// ---- fixture packages, built byte by byte so that every field can be bent --------------------

std::string Le32(uint32_t v) {
  // Little-endian 32-bit word as four bytes, e.g. 5 gives "\x05\0\0\0".
  std::string s(4, '\0');
  PutLe32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}

// A file record as the extractor parses it: "|name|date|", a NUL, then the content, with the date
// as decimal text; Record("a.txt", 0, "A") gives "|a.txt|0|\0A".
std::string Record(const std::string& name, uint32_t date, const std::string& content) {
  return "|" + name + "|" + std::to_string(date) + "|" + std::string(1, '\0') + content;
}
// A deflated chunk whose length word is the positive size of the compressed body; CompressChunk's
// false result is the no-error case here.
std::string Compressed(const std::string& record) {
  std::string body;
  EXPECT_FALSE(CompressChunk(record, 6, body));
  return Le32(uint32_t(body.size())) + body;
}
// A stored chunk: the length word is the record size negated, so a 12-byte record gets 0xFFFFFFF4,
// and the bytes follow as they are.
std::string Stored(const std::string& record) {
  return Le32(uint32_t(-int32_t(record.size()))) + record;
}
// Header blocks carry a plain positive length word and no compression.
std::string Block(const std::string& text) { return Le32(uint32_t(text.size())) + text; }

const std::string LangBlock = "\x02\x01" "English\x01" "s0=Fixture\x01\x02";
const std::string ConfigBlock = "|http:|.info|agent.exe|tok|0|";

struct Volume {
  bool executable = true;       // a stub image in front (the first volume)
  std::vector<std::string> blocks{LangBlock, ConfigBlock};
  std::vector<std::string> chunks;
  // How many leading blocks the trailer declares as header blocks; it can differ from the blocks
  // actually written, which lets a test make the reader take a block for a file or the reverse.
  uint8_t blockCount = 2;
  uint8_t options = 0;
  int32_t filesCount = 0;
  bool checksum = true;         // false: a wrong checksum
  uint64_t packageEnd = 0;      // written into the stub header when not 0
  std::string appended;         // bytes after the package (a signature table)

  // The checksum is computed over the volume with the NoChecksum trailer already in place and
  // after PackageEnd is stamped, then the trailer is encoded again with the real value, so the
  // stamped stub header is covered by the checksum.
  std::string Build() const {
    std::string image;
    if (executable) {
      image.assign(1024, '\0');
      image.replace(0, 2, "MZ");
      image.replace(PeSignatureOffset, 2, "PE");
      image.replace(300, 10, "stub code!");
    }
    std::string bytes = image;
    for (const auto& b : blocks) bytes += Block(b);
    for (const auto& c : chunks) bytes += c;
    TPackTrailer t{};
    t.Reserved0 = 1;
    t.BlockCount = blockCount;
    t.PackageStart = uint32_t(image.size());
    t.FilesCount = filesCount;
    t.Magic = PackageMagic;
    t.Options = options;
    t.TrailerSize = TrailerBytes;
    t.Reserved20[3] = 0x5A;
    t.Checksum = NoChecksum;
    auto trailerBytes = [&] {
      auto enc = EncodeTrailer(t);
      return std::string(reinterpret_cast<const char*>(enc.data()), enc.size());
    };
    std::string whole = bytes + trailerBytes();
    // The end stored is the volume size including the trailer but before appended, so a reader
    // that honours it never reaches the appended bytes.
    if (packageEnd) PutPackageEnd(whole, whole.size());
    // Adding 1 when checksum is false gives a value that cannot match, without touching any other
    // byte.
    t.Checksum = VolumeChecksum(whole, TrailerBytes) + (checksum ? 0 : 1);
    whole.replace(whole.size() - TrailerBytes, TrailerBytes, trailerBytes());
    // Appended bytes come after both the checksum and PackageEnd, as a signature table would sit
    // after a signed file.
    return whole + appended;
  }
};

// ---- files and folders ---------------------------------------------------------------------

std::string ReadAll(const std::string& path) {
  // A missing file reads as an empty string, so tests can compare contents without checking
  // existence first.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ExtractTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep runs and tests apart; the target two levels under out
    // makes the extractor create parent folders itself.
    root_ = TempDir(true) + "ox_extract_" + std::to_string(GetCurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    DeleteTree(root_, true);
    ForceDirectories(root_ + "\\src");
    target_ = root_ + "\\out\\deep";
    // The save-failure count is reset here so each test sees only the failures of its own run.
    ResetSaveFailureCount();
    // Mode 0 records a range maximum and any other mode counts as one step; the other arguments
    // are pinned to fixed values.
    options_.Progress = [this](int mode, int rangeMin, int rangeMax, const std::string& text,
                               int step, int position) {
      EXPECT_EQ(rangeMin, 0);
      EXPECT_EQ(text, "");
      EXPECT_EQ(step, 1);
      EXPECT_EQ(position, 0);
      if (mode == 0) ranges_.push_back(rangeMax);
      else ++steps_;
    };
    options_.ShowError = [this](const std::string& text) { errors_.push_back(text); };
    // With no answer_ set the prompt returns false, which the extractor takes as cancel.
    options_.AskForDisk = [this](const std::string& text) {
      prompts_.push_back(text);
      return answer_ ? answer_() : false;
    };
    // The <DISK_NUM> placeholder is replaced by the volume number, so the third volume's prompt
    // reads "Please insert DISK #3 now".
    options_.PromptText = "Please insert DISK #<DISK_NUM> now";
  }
  void TearDown() override { DeleteTree(root_, true); }

  std::string Put(const std::string& name, const Volume& v) {
    std::string path = root_ + "\\src\\" + name;
    WriteAll(path, v.Build());
    return path;
  }
  ExtractResult Extract(const std::string& source) {
    return ExtractPackage(source, target_, options_);
  }
  std::string Out(const std::string& name) const { return target_ + "\\" + name; }

  std::string root_, target_;
  ExtractOptions options_;
  std::vector<int> ranges_;
  int steps_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> prompts_;
  std::function<bool()> answer_;
};

TEST_F(ExtractTest, WritesFilesAndReportsTheLaunchEntry) {
  Volume v;
  v.filesCount = 3;
  v.chunks = {Compressed(Record("readme.txt", 0, "hello")),
              Compressed(Record("Engine.exe* /X", 0, "engine bytes")),
              Stored(Record("sub\\data.bin", 0, std::string("\0\1\2", 3)))};
  ExtractResult r = Extract(Put("setup.exe", v));
  EXPECT_TRUE(r.PackageOk);
  EXPECT_FALSE(r.Cancelled);
  EXPECT_EQ(r.LaunchEntry, "Engine.exe* /X");
  EXPECT_EQ(ReadAll(Out("readme.txt")), "hello");
  EXPECT_EQ(ReadAll(Out("Engine.exe")), "engine bytes");
  EXPECT_TRUE(r.LaunchFileMade);
  EXPECT_TRUE(IsSameFileAt(Out("Engine.exe"), r.LaunchFile));
  EXPECT_FALSE(IsSameFileAt(Out("readme.txt"), r.LaunchFile));
  EXPECT_EQ(ReadAll(Out("sub\\data.bin")), std::string("\0\1\2", 3));
  // One range of 0 comes first, then one of filesCount, 3 here; each written file adds one step.
  EXPECT_EQ(ranges_, (std::vector<int>{0, 3}));
  EXPECT_EQ(steps_, 3);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ExtractTest, HeaderBlocksAreCountedOverTheWholeSet) {
  // Three header blocks on the first volume; the second volume's trailer also says three, but
  // the counter runs on, so its very first chunk is a file.
  Volume first;
  first.blockCount = 3;
  first.blocks.push_back("|http://x/|setup.exe|0|tok|10|");
  first.options = OptMoreVolumes;
  first.chunks = {Compressed(Record("a.txt", 0, "A"))};
  Volume second;
  second.executable = false;
  second.blocks.clear();
  second.blockCount = 3;
  second.chunks = {Compressed(Record("b.txt", 0, "B"))};
  std::string source = Put("setup.exe", first);
  Put("setup.exe.002", second);
  ExtractResult r = Extract(source);
  EXPECT_TRUE(r.PackageOk);
  EXPECT_EQ(ReadAll(Out("a.txt")), "A");
  EXPECT_EQ(ReadAll(Out("b.txt")), "B");
  // The config-like third block is consumed as a header block, never saved under its text as a
  // name.
  EXPECT_FALSE(FileExists(Out("|http://x/|setup.exe|0|tok|10|")));
  EXPECT_TRUE(prompts_.empty());
  EXPECT_EQ(steps_, 3);  // two files and one further volume
}

// Pieces of one file are appended to the file this run created; a file that was there before
// the run is never written into, so no byte of it survives in what is launched.
TEST_F(ExtractTest, SameNameChunksAreAppendedAndExistingFilesNeverWritten) {
  // A file planted before the run, under the name the package wants to launch.
  ForceDirectories(target_);
  WriteAll(Out("Engine.exe"), "planted;");
  Volume v;
  v.chunks = {Compressed(Record("part.bin", 0, "first;")),
              Stored(Record("Engine.exe*", 0, "engine")),
              Compressed(Record("PART.bin", 0, "second"))};
  ExtractResult r = Extract(Put("setup.exe", v));
  EXPECT_TRUE(r.PackageOk);
  EXPECT_EQ(ReadAll(Out("part.bin")), "first;second");
  EXPECT_EQ(ReadAll(Out("Engine.exe")), "planted;");
  EXPECT_EQ(r.LaunchEntry, "Engine.exe*");
  EXPECT_FALSE(r.LaunchFileMade);  // so it is never started
  ASSERT_EQ(errors_.size(), 1u);
  // The error box text begins with the full path of the file that could not be saved.
  EXPECT_EQ(errors_[0].rfind(Out("Engine.exe") + "<P><P>Unable to save Extracted File!", 0), 0u);
  EXPECT_EQ(steps_, 1);  // only part.bin was new
}

TEST_F(ExtractTest, ChunkKindsAndDates) {
  // DOS date and time packing: year 21 from 1980 (2001), month 2, day 3, 04:05, and 3 two-second
  // units (6 seconds).
  const uint32_t date = (21u << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | 3u;
  Volume v;
  // An empty record and a record with no "|" header are both skipped without a step or an error.
  v.chunks = {Le32(0),                                          // empty record: skipped
              Stored(std::string("no separator")),               // no header: skipped
              Stored(Record("stored.txt", date, "plain")),
              Compressed(Record("dated.txt", date, "zipped")),
              Compressed(Record("undated.txt", 0, "now")),
              Compressed(Record("junkdate.txt", 0, "x").replace(14, 1, "z"))};
  EXPECT_TRUE(Extract(Put("setup.exe", v)).PackageOk);
  EXPECT_EQ(ReadAll(Out("stored.txt")), "plain");
  EXPECT_EQ(FileDosDateTime(Out("stored.txt")), date);
  EXPECT_EQ(FileDosDateTime(Out("dated.txt")), date);
  // Date 0: the file keeps the time it was written at, which is not 1980.
  EXPECT_GT(FileDosDateTime(Out("undated.txt")) >> 25, 30u);
  EXPECT_EQ(steps_, 4);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ExtractTest, NamesOutsideTheTargetAreNeverWritten) {
  // Parent steps with either slash, drive and root paths, a device name, a stream, a UNC path, an
  // escaping launch entry and a bare '*'.
  const char* names[] = {"..\\escape1.txt", "sub\\..\\..\\escape2.txt", "../escape3.txt",
                         "C:\\escape4.txt", "\\escape5.txt", "NUL", "a.txt:stream",
                         "\\\\server\\share\\x.txt", "..\\Engine.exe* /X", "*"};
  Volume v;
  for (const char* name : names) v.chunks.push_back(Compressed(Record(name, 0, "bad")));
  v.chunks.push_back(Compressed(Record("good.txt", 0, "good")));
  ExtractResult r = Extract(Put("setup.exe", v));
  EXPECT_TRUE(r.PackageOk);
  EXPECT_EQ(r.LaunchEntry, "");  // an unsafe name never becomes the program to start
  EXPECT_EQ(ReadAll(Out("good.txt")), "good");
  // The target is out\deep, so a single ".." lands in out; these paths are where each escape would
  // have ended.
  for (const char* escaped : {"\\out\\escape1.txt", "\\out\\escape2.txt", "\\out\\escape3.txt",
                              "\\out\\a.txt", "\\out\\Engine.exe"})
    EXPECT_FALSE(FileExists(root_ + escaped)) << escaped;
  EXPECT_FALSE(FileExists("C:\\escape4.txt"));
  EXPECT_FALSE(FileExists("C:\\escape5.txt"));
  EXPECT_FALSE(FileExists(Out("a.txt")));
  // Reported once, through the save-failure box; the rest are counted silently.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("escape1.txt<P><P>Unable to save Extracted File!<P><P>"),
            std::string::npos);
  EXPECT_NE(errors_[0].find("  Data Size: <T>3 Bytes<P>"), std::string::npos);
  // Every one of the ten bad names is counted, though only the first is shown.
  EXPECT_EQ(SaveFailureCount(), int(std::size(names)));
}

TEST_F(ExtractTest, AFailedWriteIsShownOnceAndTheRunGoesOn) {
  // Folders under the files' names make the writes of blocked1 and blocked2 fail.
  ForceDirectories(Out("blocked1"));
  ForceDirectories(Out("blocked2"));
  Volume v;
  v.chunks = {Compressed(Record("blocked1", 0, "12345")), Compressed(Record("blocked2", 0, "x")),
              Compressed(Record("fine.txt", 0, "ok"))};
  EXPECT_TRUE(Extract(Put("setup.exe", v)).PackageOk);
  EXPECT_EQ(ReadAll(Out("fine.txt")), "ok");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind(Out("blocked1") + "<P><P>Unable to save Extracted File!<P><P>", 0),
            0u);
  // Both failures are counted; only blocked1's is shown, and fine.txt is still written.
  EXPECT_EQ(SaveFailureCount(), 2);
}

TEST_F(ExtractTest, AFolderThatCannotBeMadeIsShownWithItsReason) {
  // Linux's /sys refuses new folders even to root; Wine says access denied.
  if (!DirectoryExists("Z:\\sys")) GTEST_SKIP() << "no /sys to be refused by";
  target_ = "Z:\\sys\\ondrix_denied\\deep";
  Volume v;
  v.filesCount = 1;
  v.chunks = {Compressed(Record("a.txt", 0, "A"))};
  Extract(Put("setup.exe", v));
  // LastErrorText formats the current last error, so it is set first to get the text the extractor
  // should show.
  SetLastError(ERROR_ACCESS_DENIED);
  std::string denied = LastErrorText();
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_[0], target_ + "<P><P>Unable to create Directory!<P><P>" + denied);
}

TEST_F(ExtractTest, AVolumeCutShortEndsTheRunAsBad) {
  struct Case {
    const char* what;
    std::string badChunk;
  } cases[] = {
      {"length past the end", Le32(5000) + "short"},
      {"huge length", Le32(0x7FFFFFFF) + "short"},
      {"huge negative length", Le32(0x80000001u) + "short"},
  };
  for (const Case& c : cases) {
    DeleteTree(root_ + "\\out", true);
    Volume first;
    first.options = OptMoreVolumes;
    first.chunks = {Compressed(Record("before.txt", 0, "kept")), c.badChunk};
    Volume second;
    second.executable = false;
    second.blocks.clear();
    second.chunks = {Compressed(Record("after.txt", 0, "never"))};
    std::string source = Put("setup.exe", first);
    Put("setup.exe.002", second);
    ExtractResult r = Extract(source);
    EXPECT_FALSE(r.PackageOk) << c.what;
    EXPECT_EQ(ReadAll(Out("before.txt")), "kept") << c.what;
    // A cut-short first volume ends the run before the second volume is opened.
    EXPECT_FALSE(FileExists(Out("after.txt"))) << c.what;
  }
}

TEST_F(ExtractTest, ACorruptChunkStopsTheExtractionWithZLibError) {
  std::string bad;
  ASSERT_FALSE(CompressChunk(Record("x.txt", 0, std::string(5000, 'x')), 6, bad));
  // Two flipped bytes in the middle of the deflate stream make inflate report a data error.
  bad[bad.size() / 2] ^= 0x55;
  bad[bad.size() / 2 + 1] ^= 0x55;
  Volume v;
  v.chunks = {Compressed(Record("before.txt", 0, "kept")), Le32(uint32_t(bad.size())) + bad,
              Compressed(Record("after*.txt", 0, "never"))};
  ExtractResult r = Extract(Put("setup.exe", v));
  EXPECT_EQ(r.ZLibError.Code, Z_DATA_ERROR);
  EXPECT_EQ(r.ZLibError.Text(), "data error");
  EXPECT_FALSE(r.PackageOk);
  EXPECT_EQ(r.LaunchEntry, "");
  EXPECT_EQ(ReadAll(Out("before.txt")), "kept");
  EXPECT_FALSE(FileExists(Out("after.txt")));
}

// A stream that inflates past what the stub holds in memory, built without holding it.
std::string InflatesTo(uint64_t bytes) {
  // Zeros at level 9 compress very far, so a stream of gigabytes fits in a small string: each 1
  // MiB of input is fed when the last is consumed, Z_FINISH is passed once no input is left, and
  // the inner loop drains output while the buffer comes back full.
  z_stream z{};
  deflateInit(&z, 9);
  std::string zeros(1 << 20, '\0'), out;
  char buffer[65536];
  for (uint64_t left = bytes; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0 && left > 0) {
      size_t n = left < zeros.size() ? size_t(left) : zeros.size();
      z.next_in = reinterpret_cast<Bytef*>(zeros.data());
      z.avail_in = uInt(n);
      left -= n;
    }
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

TEST_F(ExtractTest, AChunkTooLargeToHoldStopsTheExtractionWithZLibError) {
  // One MiB beyond MaxChunkBytes: the inflate must stop at the limit and report a memory error,
  // not grow without bound.
  std::string body = InflatesTo(MaxChunkBytes + (1 << 20));
  Volume v;
  v.chunks = {Le32(uint32_t(body.size())) + body};
  ExtractResult r = Extract(Put("setup.exe", v));
  EXPECT_EQ(r.ZLibError.Code, Z_MEM_ERROR);
  EXPECT_EQ(r.ZLibError.Text(), "insufficient memory");
  EXPECT_FALSE(r.PackageOk);
}

TEST_F(ExtractTest, ChecksumsAndMissingVolumes) {
  // The first volume missing: nothing at all.
  ExtractResult missing = Extract(root_ + "\\src\\absent.exe");
  EXPECT_FALSE(missing.PackageOk);
  EXPECT_EQ(missing.LaunchEntry, "");
  // With no first volume the target folder is not even created.
  EXPECT_FALSE(DirectoryExists(target_));

  // A bad second volume stops the run before any of its chunks; the first volume's files stay.
  Volume first;
  first.options = OptMoreVolumes;
  first.chunks = {Compressed(Record("Engine.exe*", 0, "e"))};
  Volume second;
  second.executable = false;
  second.blocks.clear();
  second.checksum = false;
  second.chunks = {Compressed(Record("two.txt", 0, "2"))};
  std::string source = Put("setup.exe", first);
  Put("setup.exe.002", second);
  ExtractResult bad = Extract(source);
  EXPECT_FALSE(bad.PackageOk);
  EXPECT_TRUE(FileExists(Out("Engine.exe")));
  EXPECT_FALSE(FileExists(Out("two.txt")));
}

TEST_F(ExtractTest, PackageEndHidesWhatFollowsThePackage) {
  Volume v;
  // Only non-zero matters here; Build stamps the volume's real size.
  v.packageEnd = 1;
  // Without the stored end, the trailer would be looked for at the real end of the file, among
  // these bytes.
  v.appended = std::string(3000, '\x7F') + Le32(100);  // a certificate table, say
  v.chunks = {Compressed(Record("Engine.exe*", 0, "e"))};
  ExtractResult r = Extract(Put("setup.exe", v));
  EXPECT_TRUE(r.PackageOk);
  EXPECT_EQ(r.LaunchEntry, "Engine.exe*");
  EXPECT_EQ(ReadAll(Out("Engine.exe")), "e");
}

TEST_F(ExtractTest, VolumeNamesAndDiskPrompts) {
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {
      {"setup.exe", "setup.exe.002"},
      {"setup.exe.001", "setup.exe.002"},
      {"data.001x", "data.001x.002"},
  };
  for (const Case& c : cases) {
    DeleteTree(root_ + "\\out", true);
    prompts_.clear();
    Volume first;
    first.options = OptMoreVolumes;
    first.chunks = {Compressed(Record("one.txt", 0, c.first))};
    Volume second;
    second.executable = false;
    second.blocks.clear();
    second.chunks = {Compressed(Record("two.txt", 0, c.second))};
    std::string source = Put(c.first, first);
    Put(c.second, second);
    EXPECT_TRUE(Extract(source).PackageOk) << c.first;
    EXPECT_EQ(ReadAll(Out("two.txt")), c.second) << c.first;
    // Each second volume is found beside the first, so no prompt is shown.
    EXPECT_TRUE(prompts_.empty()) << c.first;
  }
}

class DiskSetTest : public ExtractTest {
protected:
  // Three volumes; the third is kept aside until a prompt answer puts it in place.
  void MakeSet() {
    Volume first;
    first.options = OptMoreVolumes;
    first.chunks = {Compressed(Record("Engine.exe*", 0, "e"))};
    Volume second;
    second.executable = false;
    second.blocks.clear();
    second.options = OptMoreVolumes;
    second.chunks = {Compressed(Record("two.txt", 0, "2"))};
    Volume third = second;
    third.options = 0;
    third.chunks = {Compressed(Record("three.txt", 0, "3"))};
    source_ = Put("setup.exe", first);
    Put("setup.exe.002", second);
    // The third volume is kept in memory so a test decides when, or whether, it appears on disk.
    third_ = third.Build();
  }
  std::string source_, third_;
};

TEST_F(DiskSetTest, CancelAtAMissingDiskLaunchesNothing) {
  MakeSet();
  ExtractResult r = Extract(source_);
  ASSERT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(prompts_[0], "Please insert DISK #3 now");
  EXPECT_TRUE(r.Cancelled);
  // A cancel leaves the package marked good but clears the launch entry, though Engine.exe and
  // two.txt were already written.
  EXPECT_TRUE(r.PackageOk);
  EXPECT_EQ(r.LaunchEntry, "");
  EXPECT_TRUE(FileExists(Out("two.txt")));
}

TEST_F(DiskSetTest, OkAfterTheDiskArrivesGoesOn) {
  MakeSet();
  int asked = 0;
  answer_ = [&] {
    // The first OK comes before the file is there: the prompt is shown again.
    if (++asked == 2) WriteAll(root_ + "\\src\\setup.exe.003", third_);
    return true;
  };
  ExtractResult r = Extract(source_);
  EXPECT_EQ(prompts_.size(), 2u);
  EXPECT_FALSE(r.Cancelled);
  EXPECT_EQ(r.LaunchEntry, "Engine.exe*");
  EXPECT_EQ(ReadAll(Out("three.txt")), "3");
}

TEST_F(DiskSetTest, AlwaysPromptAsksForEveryFurtherDisk) {
  MakeSet();
  WriteAll(root_ + "\\src\\setup.exe.003", third_);
  // With AlwaysPrompt the prompt is shown for volumes 2 and 3 even though both files are already
  // there.
  options_.AlwaysPrompt = true;
  answer_ = [] { return true; };
  ExtractResult r = Extract(source_);
  EXPECT_EQ(prompts_, (std::vector<std::string>{"Please insert DISK #2 now",
                                                "Please insert DISK #3 now"}));
  EXPECT_EQ(ReadAll(Out("three.txt")), "3");
  EXPECT_EQ(r.LaunchEntry, "Engine.exe*");
}

TEST_F(ExtractTest, TheAgentCopyIsTheStubWithItsBlocksOnly) {
  struct Case {
    const char* source;
    bool copied;
  } cases[] = {{"setup.exe", true}, {"Setup.EXE.001", true}, {"setup.bin", false}};
  for (const Case& c : cases) {
    DeleteTree(root_ + "\\out", true);
    Volume v;
    v.options = OptShowActivityBar;
    v.packageEnd = 1;
    v.chunks = {Compressed(Record("Engine.exe*", 0, "e"))};
    std::string source = Put(c.source, v);
    options_.AgentName = "C:\\somewhere\\agent.exe";
    Extract(source);
    std::string agent = Out("agent.exe");
    ASSERT_EQ(FileExists(agent), c.copied) << c.source;
    if (!c.copied) continue;
    std::string bytes = ReadAll(agent);
    std::string original = ReadAll(source);
    // The copy ends after the stub (1024 bytes), the two length words (8 bytes) and both block
    // texts, followed by a new trailer.
    uint32_t dataStart = 1024 + 8 + uint32_t(LangBlock.size() + ConfigBlock.size());
    ASSERT_EQ(bytes.size(), dataStart + TrailerBytes);
    EXPECT_EQ(bytes.substr(0, 252), original.substr(0, 252));
    // The four bytes at 252 are zero in the copy while every other byte up to the blocks' end
    // matches the source.
    EXPECT_EQ(bytes.substr(252, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(256, dataStart - 256), original.substr(256, dataStart - 256));
    // The copy carries the source's file date.
    EXPECT_EQ(FileDosDateTime(agent), FileDosDateTime(source));
    TGFileInfo info(agent);
    EXPECT_TRUE(info.HasPackage());
    EXPECT_TRUE(info.IsAgent());
    EXPECT_EQ(info.LangBlock, LangBlock);
    EXPECT_EQ(info.ConfigBlock, ConfigBlock);
    EXPECT_EQ(info.Trailer.Reserved20[3], 0x5A);  // carried as read
    EXPECT_TRUE(info.ShowActivityBar());
    // No file chunks: extracting the copy yields nothing.
    std::string again = root_ + "\\again";
    options_.AgentName.clear();
    // The copy holds only the header blocks, so extracting it gives no launch entry and writes no
    // .exe.
    ExtractResult r = ExtractPackage(agent, again, options_);
    EXPECT_EQ(r.LaunchEntry, "");
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((again + "\\*.exe").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
}

TEST(ReadChunk, ReadsInPiecesAndStopsAtTheEnd) {
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 251);
  MemorySource source(data);
  std::string buffer(150000, '\0');
  // 150000 bytes from offset 1000 fit inside the 200000 bytes, so the read succeeds in full.
  EXPECT_TRUE(ReadChunk(source, 1000, buffer, buffer.size()));
  EXPECT_EQ(buffer, data.substr(1000, 150000));
  std::string tail(70000, '\0');
  // Only 50000 bytes remain from offset 150000: the read reports failure but fills those it had.
  EXPECT_FALSE(ReadChunk(source, 150000, tail, tail.size()));
  EXPECT_EQ(tail.substr(0, 50000), data.substr(150000));
}

TEST_F(ExtractTest, SaveFailureDetailsLines) {
  std::string path = root_ + "\\src\\ten.bin";
  WriteAll(path, "0123456789");
  // The expected text is formatted first; the last error is then set again because
  // SaveFailureDetails reads it itself.
  SetLastError(ERROR_ACCESS_DENIED);
  std::string expectedError = LastErrorText();
  SetLastError(ERROR_ACCESS_DENIED);
  std::string details = SaveFailureDetails(path, "abc");
  // Lines in order: the error text, the data size (3 for "abc"), the existing file's size (10),
  // then the free space on its volume.
  std::string head = expectedError + "<P>  Data Size: <T>3 Bytes<P>  File Size:  <T>10 Bytes<P>"
                                     "  Bytes Free: <T>";
  ASSERT_EQ(details.rfind(head, 0), 0u) << details;
  std::string free = details.substr(head.size());
  ASSERT_GT(free.size(), 6u);
  EXPECT_EQ(free.substr(free.size() - 6), " Bytes");
  EXPECT_GT(std::stod(free), 0.0);
  // A file that does not exist reports a size of 0 bytes.
  EXPECT_NE(SaveFailureDetails(root_ + "\\src\\none.bin", "").find("File Size:  <T>0 Bytes"),
            std::string::npos);
}

}  // namespace
