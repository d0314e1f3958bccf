#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "delta/bsdiff.h"
#include "delta_test_util.h"
#include "pack_test_util.h"
#include "package_fixture.h"
#include "package/chunk_deflater.h"

namespace {

std::string Changed(std::string bytes, size_t every, char by) {
  for (size_t i = every / 2; i < bytes.size(); i += every) bytes[i] = char(bytes[i] + by);
  return bytes;
}

std::string DiffDelta(const std::string& oldBytes, const std::string& newBytes) {
  DeltaRecords records;
  records.Diff(0, oldBytes.size(), newBytes.size(), BsDiff(oldBytes, newBytes));
  return FinishDelta(HeaderFor(oldBytes, newBytes), records);
}

// Byte ranges diffed against the whole base rebuild the new bytes exactly, whatever was
// changed, inserted, removed or replaced; the sink is given pieces of bounded size.
TEST(DeltaPatch, DiffRecordsRebuildTheNewBytes) {
  const std::string text = RandomBytes(200000, 1);
  struct Case {
    const char* name;
    std::string oldBytes, newBytes;
  };
  const Case cases[] = {
      {"both empty", "", ""},
      {"old empty", "", RandomBytes(5000, 2)},
      {"new empty", text, ""},
      {"unchanged", text, text},
      {"scattered changes", text, Changed(text, 997, 3)},
      {"insertion", text, text.substr(0, 70000) + RandomBytes(3000, 3) + text.substr(70000)},
      {"removal", text, text.substr(0, 50000) + text.substr(90000)},
      {"moved blocks", text, text.substr(120000) + text.substr(0, 120000)},
      {"unrelated", text, RandomBytes(150000, 4)},
  };
  for (const Case& c : cases) {
    std::string delta = DiffDelta(c.oldBytes, c.newBytes);
    Rebuilt r = Rebuild(delta, c.oldBytes);
    EXPECT_EQ(r.Error, DeltaError::None) << c.name << ": " << DeltaErrorText(r.Error);
    EXPECT_TRUE(r.Bytes == c.newBytes) << c.name;
    EXPECT_LE(r.MostAtOnce, 64u * 1024) << c.name;
  }
  // A few scattered changes cost a few kilobytes, not the file.
  EXPECT_LT(DiffDelta(text, Changed(text, 997, 3)).size(), 4000u);
}

// A chunk is rebuilt from an old chunk's content, compressed or raw, into every form: deflated
// at each level exactly as the builder compresses, or raw; beside copied and literal bytes.
TEST(DeltaPatch, RechunkRebuildsChunksInEveryForm) {
  std::string oldContent = "|app.dll|12345|" + std::string(1, '\0') + RandomBytes(90000, 5);
  for (int i = 0; i < 90000; i += 3) oldContent[16 + i] = 'x';  // compressible
  std::string newContent = Changed(oldContent, 501, 1) + "tail";
  std::string oldCompressed = Compressed(oldContent, 9);
  for (bool oldRaw : {false, true}) {
    std::string oldChunk = oldRaw ? fixture::Le32(uint32_t(-int32_t(oldContent.size()))) + oldContent
                                  : fixture::Le32(uint32_t(int32_t(oldCompressed.size()))) + oldCompressed;
    std::string oldFile = "HEAD" + oldChunk + "TAIL";
    for (int form : {0, 1, 6, 9, int(RawChunkForm)}) {
      std::string body = form == RawChunkForm ? newContent : Compressed(newContent, form);
      int32_t word = form == RawChunkForm ? -int32_t(body.size()) : int32_t(body.size());
      std::string newFile = "HEAD!" + fixture::Le32(uint32_t(word)) + body + "TAIL";
      DeltaRecords records;
      records.CopyOld(0, 4);
      records.Literal("!");
      records.Rechunk({{4, 0, oldContent.size()}}, newContent.size(), uint8_t(form), word,
                      BsDiff(oldContent, newContent));
      records.CopyOld(oldFile.size() - 4, 4);
      std::string delta = FinishDelta(HeaderFor(oldFile, newFile), records);
      Rebuilt r = Rebuild(delta, oldFile);
      EXPECT_EQ(r.Error, DeltaError::None) << form << ": " << DeltaErrorText(r.Error);
      EXPECT_TRUE(r.Bytes == newFile) << "form " << form << (oldRaw ? ", raw old" : "");
      EXPECT_LT(delta.size(), 3000u) << form;
    }
  }
}

// Records written by hand: each breaks one bound. OLD is 1000 bytes starting with a raw chunk
// of 5 bytes, NEW 100; no case may give the sink more than NEW's size, and each is refused with
// the kind of error it is.
TEST(DeltaPatch, HostileRecordsAreRefused) {
  const std::string oldFile = fixture::Le32(uint32_t(-5)) + "abcde" + RandomBytes(991, 8);
  const std::string newFile = oldFile.substr(0, 100);
  const uint64_t Huge = std::numeric_limits<uint64_t>::max();
  const int64_t MinSeek = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    std::function<void(DeltaRecords&)> write;
    DeltaError expected;
  };
  const std::vector<Case> cases = {
      {"copy past the base", [](DeltaRecords& r) { r.CopyOld(950, 100); }, DeltaError::Damaged},
      {"copy offset overflowing", [&](DeltaRecords& r) { r.CopyOld(Huge, 2); }, DeltaError::Damaged},
      {"copy beyond NEW", [](DeltaRecords& r) { r.CopyOld(0, 101); }, DeltaError::Damaged},
      {"literal beyond NEW", [](DeltaRecords& r) { r.Literal(std::string(101, 'a')); },
       DeltaError::Damaged},
      {"window overflowing", [&](DeltaRecords& r) { r.Diff(10, Huge, 100, ""); }, DeltaError::Damaged},
      {"diff beyond NEW", [](DeltaRecords& r) { r.Diff(0, 1000, 101, Triple(0, 101, 0)); },
       DeltaError::Damaged},
      {"add past the window", [](DeltaRecords& r) { r.Diff(900, 50, 100, Triple(60, 40, 0)); },
       DeltaError::Damaged},
      {"add beyond the record", [](DeltaRecords& r) { r.Diff(0, 1000, 100, Triple(101, 0, 0)); },
       DeltaError::Damaged},
      {"extra beyond the record", [](DeltaRecords& r) { r.Diff(0, 1000, 100, Triple(0, Huge, 0)); },
       DeltaError::Damaged},
      {"seek before the window",
       [](DeltaRecords& r) { r.Diff(0, 1000, 100, Triple(10, 0, -11) + Triple(90, 0, 0)); },
       DeltaError::Damaged},
      {"seek of the most negative value",
       [&](DeltaRecords& r) { r.Diff(0, 1000, 100, Triple(10, 0, MinSeek) + Triple(90, 0, 0)); },
       DeltaError::Damaged},
      {"seek past the window",
       [](DeltaRecords& r) { r.Diff(0, 1000, 100, Triple(10, 0, 991) + Triple(90, 0, 0)); },
       DeltaError::Damaged},
      {"diff run longer than its add",
       [](DeltaRecords& r) {
         r.Diff(0, 1000, 100, ControlHead(10, 90, 0) + std::string("\x0b\x00", 2) + std::string(90, 'x'));
       },
       DeltaError::Damaged},
      {"diff run of nothing",
       [](DeltaRecords& r) { r.Diff(0, 1000, 100, ControlHead(10, 90, 0) + std::string(2, '\0')); },
       DeltaError::Damaged},
      {"run length beyond 64 bits",
       [](DeltaRecords& r) {
         r.Diff(0, 1000, 100, ControlHead(10, 90, 0) + std::string(9, '\xff') + "\x02");
       },
       DeltaError::Damaged},
      {"controls cut short", [](DeltaRecords& r) { r.Diff(0, 1000, 100, Triple(10, 0, 0)); },
       DeltaError::Truncated},
      {"rechunk from no old chunk",
       [](DeltaRecords& r) { r.Rechunk({}, 5, RawChunkForm, -5, ""); },
       DeltaError::Damaged},
      {"rechunk from too many old chunks",
       [](DeltaRecords& r) {
         r.Rechunk(std::vector<TRechunkSource>(MaxRechunkSources + 1, {0, 0, 5}), 5, RawChunkForm, -5,
                   "");
       },
       DeltaError::Damaged},
      {"rechunk of a level beyond 9",
       [](DeltaRecords& r) { r.Rechunk({{0, 0, 5}}, 5, 10, 20, Triple(0, 5, 0, "abcde")); },
       DeltaError::Damaged},
      {"rechunk raw form with a positive word",
       [](DeltaRecords& r) { r.Rechunk({{0, 0, 5}}, 5, RawChunkForm, 5, Triple(0, 5, 0, "abcde")); },
       DeltaError::Damaged},
      {"rechunk body longer than NEW",
       [](DeltaRecords& r) { r.Rechunk({{0, 0, 5}}, 200, RawChunkForm, -200, ""); }, DeltaError::Damaged},
      {"rechunk of a content over the chunk limit",
       [](DeltaRecords& r) { r.Rechunk({{0, 0, 5}}, MaxChunkBytes + 1, 9, 90, ""); }, DeltaError::Damaged},
      {"rechunk old chunk past the base",
       [](DeltaRecords& r) { r.Rechunk({{998, 0, 5}}, 5, RawChunkForm, -5, Triple(0, 5, 0, "abcde")); },
       DeltaError::Damaged},
      {"rechunk deflating beyond its word",
       [](DeltaRecords& r) { r.Rechunk({{0, 0, 5}}, 50, 0, 20, Triple(0, 50, 0, std::string(50, 'z'))); },
       DeltaError::Damaged},
      {"unknown record", [](DeltaRecords& r) { r.Literal(""); const_cast<std::string&>(r.Bytes())[0] = 9; },
       DeltaError::Damaged},
      {"end before NEW is whole", [](DeltaRecords& r) { r.CopyOld(0, 99); }, DeltaError::Damaged},
  };
  for (const Case& c : cases) {
    DeltaRecords records;
    c.write(records);
    std::string delta = FinishDelta(HeaderFor(oldFile, newFile), records);
    Rebuilt r = Rebuild(delta, oldFile);
    EXPECT_EQ(r.Error, c.expected) << c.name << ": " << DeltaErrorText(r.Error);
    EXPECT_LE(r.Bytes.size(), newFile.size()) << c.name;
  }
}

// Old chunks a rechunk reads are zlib streams in the base: one that does not inflate and one
// cut short are refused as a wrong base; a stretch beyond a record's end, or stretches that
// together pass the chunk limit, as the delta's damage (its offsets lead there, the base is
// the hashed one), the last before anything is inflated.
TEST(DeltaPatch, OldChunksThatDoNotInflateAreRefused) {
  const std::string content = RandomBytes(3000, 11) + std::string(3000, 'q');
  const std::string stream = Compressed(content, 9);
  const std::string zeros = Compressed(std::string(MaxChunkBytes / 2 + 1, '\0'), 1);
  auto chunk = [](const std::string& body) { return fixture::Le32(uint32_t(body.size())) + body; };
  const std::string raw = fixture::Le32(uint32_t(-int32_t(content.size()))) + content;
  std::string damaged = stream;
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
  struct Case {
    const char* name;
    std::string oldFile;
    std::vector<TRechunkSource> sources;
    DeltaError expected;
  };
  const std::string half = chunk(zeros);
  const uint64_t halfSize = MaxChunkBytes / 2 + 1;
  const Case cases[] = {
      {"whole", chunk(stream), {{0, 0, 6000}}, DeltaError::None},
      {"stretches of it", chunk(stream), {{0, 2500, 1000}, {0, 5999, 1}}, DeltaError::None},
      {"stretch of a raw one", raw, {{0, 10, 5990}}, DeltaError::None},
      {"damaged stream", chunk(damaged), {{0, 0, 6000}}, DeltaError::WrongBase},
      {"stream cut short", chunk(stream.substr(0, stream.size() - 10)), {{0, 0, 6000}},
       DeltaError::WrongBase},
      {"stretch past the stream's end", chunk(stream), {{0, 5000, 1001}}, DeltaError::Damaged},
      {"stretch past a raw one's end", raw, {{0, 5999, 2}}, DeltaError::Damaged},
      {"stretch beyond 64 bits", raw, {{0, 2, ~uint64_t(0)}}, DeltaError::Damaged},
      {"start past the chunk limit", chunk(stream), {{0, MaxChunkBytes + 1, 1}},
       DeltaError::Damaged},
      {"sources past the chunk limit", half, {{0, 0, halfSize}, {0, 0, halfSize}},
       DeltaError::Damaged},
  };
  for (const Case& c : cases) {
    const std::string newFile = fixture::Le32(uint32_t(-5)) + "abcde";
    DeltaRecords records;
    records.Rechunk(c.sources, 5, RawChunkForm, -5, Triple(0, 5, 0, "abcde"));
    Rebuilt r = Rebuild(FinishDelta(HeaderFor(c.oldFile, newFile), records), c.oldFile);
    EXPECT_EQ(r.Error, c.expected) << c.name << ": " << DeltaErrorText(r.Error);
    if (c.expected == DeltaError::None) {
      EXPECT_TRUE(r.Bytes == newFile);
    }
  }
}

// The heap in use, as the C library counts it (main heap and mapped blocks).
size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A rechunk holds the old chunk's content and little more: neither the compressed chunk nor a
// buffer grown past the content. The heap is looked at each time the patcher lets the caller
// run (its pump and its sink) while a chunk of 3 MiB that compresses to half is rebuilt.
TEST(DeltaPatch, RechunkHoldsOneContentAndBuffers) {
  std::string oldContent;
  for (unsigned i = 0; oldContent.size() < (size_t(3) << 20); ++i)
    oldContent += i % 2 ? RandomBytes(4096, i) : std::string(4096, char('a' + i % 26));
  oldContent += "odd tail";
  const std::string newContent = Changed(oldContent, 4096, 1);
  std::string diff(newContent.size(), '\0');
  for (size_t i = 0; i < diff.size(); ++i) diff[i] = char(newContent[i] - oldContent[i]);
  const std::string oldBody = Compressed(oldContent, 9), newBody = Compressed(newContent, 1);
  const std::string oldFile = fixture::Le32(uint32_t(oldBody.size())) + oldBody;
  const std::string newFile = fixture::Le32(uint32_t(newBody.size())) + newBody;
  ASSERT_LT(oldBody.size(), oldContent.size() * 6 / 10);
  DeltaRecords records;
  records.Rechunk({{0, 0, oldContent.size()}}, newContent.size(), 1, int32_t(newBody.size()),
                  Triple(newContent.size(), 0, 0, "", diff));
  const std::string delta = FinishDelta(HeaderFor(oldFile, newFile), records);

  MemorySource deltaSource(delta), baseSource(oldFile);
  TDeltaHeader header;
  const size_t before = HeapInUse();
  size_t most = 0, matched = 0;
  auto look = [&] { most = std::max(most, HeapInUse()); };
  bool same = true;
  const DeltaError error = ApplyDelta(
      deltaSource, baseSource,
      [&](const uint8_t* data, size_t size) {
        look();
        same = same && newFile.compare(matched, size, reinterpret_cast<const char*>(data), size) == 0;
        matched += size;
        return true;
      },
      header, look);
  EXPECT_EQ(error, DeltaError::None) << DeltaErrorText(error);
  EXPECT_TRUE(same && matched == newFile.size());
  EXPECT_GT(most, before + oldContent.size());  // the content itself is held, as it must be
  EXPECT_LE(most, before + oldContent.size() + (size_t(1) << 20));
}

// The delta file itself damaged: its header, its stream cut or changed, bytes after it, a base
// that is not the one it was made from. None rebuilds anything it should not.
TEST(DeltaPatch, DamagedDeltasAndWrongBasesAreRefused) {
  const std::string oldFile = RandomBytes(30000, 9);
  const std::string newFile = Changed(oldFile, 101, 7);
  const std::string good = DiffDelta(oldFile, newFile);
  ASSERT_EQ(Rebuild(good, oldFile).Error, DeltaError::None);
  auto flipped = [&](size_t at) {
    std::string d = good;
    d[at] = char(d[at] ^ 0x40);
    return d;
  };
  auto withByte = [&](size_t at, uint8_t value) {
    std::string d = good;
    d[at] = char(value);
    return d;
  };
  TDeltaHeader otherZlib = HeaderFor(oldFile, newFile);
  otherZlib.ZlibVersion = "0.9";
  std::string otherZlibDelta = EncodeDeltaHeader(otherZlib) + good.substr(DeltaFixedHeaderBytes + good[92]);
  struct Case {
    const char* name;
    std::string delta, base;
    DeltaError expected;
  };
  const Case cases[] = {
      {"empty", "", oldFile, DeltaError::Truncated},
      {"header cut", good.substr(0, 50), oldFile, DeltaError::Truncated},
      {"magic", flipped(0), oldFile, DeltaError::NotDelta},
      {"the version before", withByte(4, 1), oldFile, DeltaError::NotDelta},
      {"a later version", withByte(4, 3), oldFile, DeltaError::NotDelta},
      {"old size beyond 4 GiB", withByte(12, 1), oldFile, DeltaError::Damaged},
      {"window bits", withByte(88, 30), oldFile, DeltaError::Damaged},
      {"unknown flag", withByte(91, 0x81), oldFile, DeltaError::Damaged},
      {"zlib version text too long", withByte(92, 200), oldFile, DeltaError::Damaged},
      {"another zlib", otherZlibDelta, oldFile, DeltaError::NotApplicable},
      {"records cut in half", good.substr(0, good.size() / 2), oldFile, DeltaError::Truncated},
      {"last byte missing", good.substr(0, good.size() - 1), oldFile, DeltaError::Truncated},
      {"record stream damaged", flipped(good.size() - 2), oldFile, DeltaError::Damaged},
      {"bytes after the stream", good + "x", oldFile, DeltaError::Damaged},
      {"base of another size", good, oldFile + "x", DeltaError::WrongBase},
  };
  for (const Case& c : cases) {
    Rebuilt r = Rebuild(c.delta, c.base);
    EXPECT_EQ(r.Error, c.expected) << c.name << ": " << DeltaErrorText(r.Error);
    EXPECT_LE(r.Bytes.size(), newFile.size()) << c.name;
  }
  // A base of the right size with other bytes rebuilds something else: the caller's hash check
  // is what refuses it.
  Rebuilt other = Rebuild(good, RandomBytes(oldFile.size(), 10));
  EXPECT_EQ(other.Error, DeltaError::None);
  EXPECT_NE(Sha256Of(other.Bytes), HeaderFor(oldFile, newFile).NewSha256);
}

}  // namespace
