/*
 * Checks the download rules on plain values, with no transfer behind them. It covers the scheme
 * added to a typed address, the file name in a URL, the chunk and progress steps derived from an
 * announced length, and the read block that follows the link's speed. It also covers the temporary
 * and leftover names, and the texts and bounds for bodies that come short, too long or too large
 * for memory. Each table row names itself in the failure message.
 */
#include "inet/download_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "inet/download_sink.h"

namespace {

TEST(DownloadUrl, AddsHttpOnlyWhenNoSchemeIsGiven) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.0.1:8080/setup.exe", "http://127.0.0.1:8080/setup.exe"},
      {"http://127.0.0.1/a", "http://127.0.0.1/a"},
      {"HTTP://127.0.0.1/a", "HTTP://127.0.0.1/a"},
      {"https://127.0.0.1/a", "https://127.0.0.1/a"},
      {"HtTpS://127.0.0.1/a", "HtTpS://127.0.0.1/a"},
      // "http://" later in the text is no scheme.
      {"127.0.0.1/get?from=http://x", "http://127.0.0.1/get?from=http://x"},
      {"https:/127.0.0.1", "http://https:/127.0.0.1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DownloadUrl(in), out) << in;
}

// A URL ending in a slash has no file name and gives the empty text.
TEST(UrlFileName, LastPathElement) {
  EXPECT_EQ(UrlFileName("http://127.0.0.1/a/b/setup.exe"), "setup.exe");
  EXPECT_EQ(UrlFileName("http://127.0.0.1/dir/"), "");
}

// The chunk is a tenth of the length, never below 1 nor above 8192, so 81930 gives 8192, not 8193.
// The maximum is one more than the chunks begun: 1001 bytes in chunks of 100 make 11 chunks, so
// 12. The unknown length gives 524289, that is 524288 chunks of 8192 plus one.
TEST(DownloadChunk, TenthOfTheLengthClampedAndRangeMaximum) {
  struct Case {
    uint32_t length, chunk;
    int maximum;
  };
  const Case cases[] = {
      {5, 1, 6},         {0, 1, 1},         {19, 1, 20},
      {20, 2, 11},       {1000, 100, 11},   {1001, 100, 12},
      {81920, 8192, 11}, {81930, 8192, 12}, {UnknownContentLength, 8192, 524289},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DownloadChunkSize(c.length), c.chunk) << c.length;
    EXPECT_EQ(DownloadProgressMaximum(c.length, DownloadChunkSize(c.length)), c.maximum)
        << c.length;
  }
}

// The position is one more than the chunks begun: 8192 bytes in chunks of 8192 give 2, one byte
// more gives 3. A chunk of 0 counts as 1, so 2 bytes give 3.
TEST(DownloadProgressPosition, EachBegunChunkIsOneStepAndTheWholeFileEndsOnTheMaximum) {
  struct Case {
    uint64_t received;
    uint32_t chunk;
    int position;
  };
  const Case cases[] = {
      {0, 8192, 1},    {1, 8192, 2}, {8192, 8192, 2},
      {8193, 8192, 3}, {5, 1, 6},    {1000, 100, 11},
      {1001, 100, 12}, {2, 0, 3},    {uint64_t(100) << 20, 8192, 12801},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DownloadProgressPosition(c.received, c.chunk), c.position) << c.received;
  // Summed over blocks of any size, the steps reach the maximum exactly.
  for (uint32_t length : {5u, 1001u, 81930u, 3000000u}) {
    uint32_t chunk = DownloadChunkSize(length);
    int position = 1, steps = 0;
    // Blocks of 7777 bytes, the last cut to the length, so each walk ends on the position of the
    // whole file.
    for (uint64_t at = 0; at < length;) {
      at = std::min<uint64_t>(at + 7777, length);
      int next = DownloadProgressPosition(at, chunk);
      steps += next - position;
      position = next;
    }
    EXPECT_EQ(1 + steps, DownloadProgressMaximum(length, chunk)) << length;
  }
}

// A block read full within FastReadMs doubles, up to MaxReadBlock, and one slower than SlowReadMs
// halves, but never below the first size. Anything else, a short but quick read included, keeps
// its size; a zero block becomes 1.
TEST(NextReadBlock, GrowsWhileFastReadsFillItAndShrinksOnSlowOnes) {
  constexpr uint32_t first = 8192;
  struct Case {
    uint32_t block, got, elapsedMs, first, next;
  };
  const Case cases[] = {
      {first, first, 0, first, 2 * first},  // filled at once: doubles
      {first, first, FastReadMs, first, 2 * first},
      {first, first, FastReadMs + 1, first, first},  // neither fast nor slow: stays
      {first, 100, 0, first, first},                 // a short read keeps the size
      {MaxReadBlock / 2, MaxReadBlock / 2, 3, first, MaxReadBlock},
      {MaxReadBlock, MaxReadBlock, 3, first, MaxReadBlock},  // never past the largest
      {MaxReadBlock, MaxReadBlock, SlowReadMs + 1, first, MaxReadBlock / 2},
      {MaxReadBlock, 10, 5000, first, MaxReadBlock / 2},
      {first, 10, 5000, first, first},  // never below the first
      {1, 1, 0, 1, 2},                  // a tiny file starts at one byte
      {800, 800, 400, 800, 800},
      {0, 0, 0, 0, 1},  // a zero block is one byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextReadBlock(c.block, c.got, c.elapsedMs, c.first), c.next)
        << c.block << " " << c.got << " " << c.elapsedMs << " " << c.first;
  // A fast link reaches the largest block within a few reads.
  uint32_t block = first;
  int reads = 0;
  while (block < MaxReadBlock && reads < 20) block = NextReadBlock(block, block, 1, first), ++reads;
  // Seven doublings from 8192 reach the cap, so MaxReadBlock lies above 8192 × 2^6 and at most
  // 8192 × 2^7.
  EXPECT_EQ(block, MaxReadBlock);
  EXPECT_EQ(reads, 7);
}

// The suffix is the length plus the date, wrapped to 32 bits: 0xFFFFFFFF + 2 gives 1, and
// 0x80000000 twice gives 0.
TEST(DownloadTempName, LengthPlusDateModulo2To32) {
  EXPECT_EQ(DownloadTempName("C:\\d\\f.exe", 100, 5), "C:\\d\\f.exe.105");
  EXPECT_EQ(DownloadTempName("C:\\d\\f.exe", 0xFFFFFFFFu, 2), "C:\\d\\f.exe.1");
  EXPECT_EQ(DownloadTempName("f", 0x80000000u, 0x80000000u), "f.0");
}

// A leftover is the destination name in any letter case, then a dot and at least one more
// character; further dots are allowed.
TEST(DownloadLeftover, OnlyDestinationDotSomething) {
  const std::pair<const char*, bool> cases[] = {
      {"setup.exe.123", true}, {"SETUP.EXE.1", true},   {"setup.exe.", false},
      {"setup.exe", false},    {"setup.exe2", false},   {"setup.ex", false},
      {"other.exe.1", false},  {"setup.exe.a.b", true},
  };
  for (const auto& [name, leftover] : cases)
    EXPECT_EQ(IsDownloadLeftover("setup.exe", name), leftover) << name;
}

// A count off either way is reported with both numbers; an unknown length has its own text
// instead.
TEST(IncompleteReason, NamesWhatIsMissing) {
  EXPECT_EQ(IncompleteReason(5, 5), "");
  EXPECT_EQ(IncompleteReason(3, 5), "received 3 of 5 bytes");
  EXPECT_EQ(IncompleteReason(6, 5), "received 6 of 5 bytes");
  EXPECT_EQ(IncompleteReason(0, UnknownContentLength), "the server sent no content length");
}

// The limit is inclusive; the write that would pass it fails, empties the data held so far and
// leaves the reason to report.
TEST(MemorySink, StopsAtTheLimitAndDropsThePartialBody) {
  std::string data;
  MemorySink sink(data, 10);
  EXPECT_TRUE(sink.Write("abcdef"));
  EXPECT_TRUE(sink.Write("ghij"));  // exactly the limit
  EXPECT_EQ(data, "abcdefghij");
  EXPECT_EQ(sink.Reason(), "");
  EXPECT_FALSE(sink.Write("k"));
  EXPECT_EQ(data, "");
  EXPECT_EQ(sink.Reason(), "more than 10 bytes for a download into memory");
}

// Blocks as the transport hands them over, against the length announced: the block that would
// pass it is refused whole (nothing of it is written), and a missing length bounds nothing here
// (a file download without one is refused before its body is read; one into memory has its own
// bound).
TEST(WithinAnnouncedLength, RefusesTheBlockThatWouldPassTheLength) {
  struct Case {
    const char* what;
    uint64_t received, block;
    uint32_t length;
    bool within;
  };
  const Case cases[] = {
      {"first block, exactly the length", 0, 6, 6, true},
      {"last block ends on the length", 4, 2, 6, true},
      {"last block one byte too long", 4, 3, 6, false},
      {"a byte after the whole file", 6, 1, 6, false},
      {"an empty read at the end", 6, 0, 6, true},
      {"first block already too long", 0, 7, 6, false},
      {"a resumed file already whole", 1000, 1, 1000, false},
      {"largest length, last byte", 0xFFFFFFFEull - 1, 1, 0xFFFFFFFEu, true},
      {"largest length, one past", 0xFFFFFFFEull, 1, 0xFFFFFFFEu, false},
      {"a block near 2^64 does not wrap", 5, UINT64_MAX, 6, false},
      {"no length announced", 1ull << 40, 1 << 20, UnknownContentLength, true},
  };
  // The sum received + block is weighed against the length without wrapping: 5 + UINT64_MAX would
  // wrap to 4, yet is refused. An empty read at the end passes.
  for (const Case& c : cases)
    EXPECT_EQ(WithinAnnouncedLength(c.received, c.block, c.length), c.within) << c.what;
  // The error text is the file name, a fixed phrase and the reason in parentheses.
  EXPECT_EQ(DownloadErrorText("a.bin", BeyondLengthReason(300000)),
            "a.bin --- Error downloading file (the server sent more than the 300000 bytes it "
            "announced)");
}

}  // namespace
