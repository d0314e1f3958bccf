// Diffs whose suffix sort covers only a window of the old bytes: every result rebuilds the new
// bytes through the patcher, and content that stayed in place, or moved a little at a time,
// is still found.
#include <gtest/gtest.h>

#include <string>

#include "delta/delta_jobs.h"
#include "delta/delta_records.h"
#include "delta/window_diff.h"
#include "delta_test_util.h"
#include "pack_test_util.h"

namespace {
constexpr uint64_t KiB = 1024, MiB = KiB * KiB;

// s with `count` runs of `length` fresh bytes inserted, evenly spread.
std::string Inserted(const std::string& s, int count, size_t length, unsigned seed) {
  std::string out;
  size_t step = s.size() / size_t(count + 1), at = 0;
  for (int i = 0; i < count; ++i, at += step)
    out += s.substr(at, step) + RandomBytes(length, seed + unsigned(i));
  return out + s.substr(at);
}

Rebuilt Apply(const std::string& oldBytes, const std::string& newBytes,
              const std::string& controls) {
  DeltaRecords records;
  records.Diff(0, oldBytes.size(), newBytes.size(), controls);
  return Rebuild(FinishDelta(HeaderFor(oldBytes, newBytes), records), oldBytes);
}
}  // namespace

TEST(WindowedDiff, RebuildsTheNewBytesAndFindsWhatStayedNearItsPlace) {
  const std::string old = RandomBytes(1000000, 31);
  std::string edited = old;
  for (size_t i = 0; i < 100; ++i) edited[i * 9973] = char(edited[i * 9973] ^ 0x55);
  // Four insertions of 8000 bytes: after the third the content lies 24000 bytes from its old
  // place, beyond the quarter of a 64 KiB window on either side of a piece.
  const std::string grown = Inserted(old, 4, 8000, 32);
  // The last quarter moved to the front: no window placed by position holds it.
  const std::string rotated = old.substr(750000) + old.substr(0, 750000);
  struct Case {
    const char* name;
    std::string newBytes;
    uint64_t window;
    uint64_t leastMatched;  // bytes of the new taken from the old at least
  };
  const Case cases[] = {
      {"edited in place", edited, 64 * KiB, old.size() - 2000},
      {"grown in four places", grown, 64 * KiB, old.size() - 2000},
      {"a quarter moved far", rotated, 64 * KiB, 0},
      {"shorter than a piece", edited.substr(0, 20000), 64 * KiB, 19000},
      {"longer than the old", edited + RandomBytes(90000, 33), 64 * KiB, old.size() - 2000},
      {"a window of two bytes", edited.substr(0, 3000), 2, 0},
      {"nothing new", "", 64 * KiB, 0},
  };
  for (const Case& c : cases) {
    DiffStats stats;
    std::string controls = WindowedDiff(old, c.newBytes, c.window, &stats);
    Rebuilt r = Apply(old, c.newBytes, controls);
    EXPECT_EQ(r.Error, DeltaError::None) << c.name << ": " << DeltaErrorText(r.Error);
    EXPECT_TRUE(r.Bytes == c.newBytes) << c.name;
    EXPECT_GE(stats.Matched, c.leastMatched) << c.name;
    EXPECT_FALSE(stats.GaveUp) << c.name;
  }
}

// A window that holds all of the old bytes is the plain diff.
TEST(WindowedDiff, WholeWindowIsThePlainDiff) {
  const std::string old = RandomBytes(100000, 34);
  const std::string changed = Inserted(old, 3, 700, 35);
  EXPECT_EQ(WindowedDiff(old, changed, old.size()), BsDiff(old, changed));
  EXPECT_EQ(WindowedDiff(old, changed, old.size() + 1), BsDiff(old, changed));
}

// The window a chunk's diff sorts keeps the diff within the builder's budget when the budget
// leaves room for a useful one; the whole old content when it all fits.
TEST(WindowedDiff, ChunkWindowKeepsTheDiffWithinTheBudget) {
  struct Case {
    const char* name;
    uint64_t oldBytes, newBytes, budget;
    uint64_t window;  // Shrunk: less than the old bytes, the whole diff within the budget
  };
  constexpr uint64_t Shrunk = ~uint64_t(0);
  const Case cases[] = {
      {"everything fits", 4 * MiB, 4 * MiB, 40 * MiB, 4 * MiB},
      {"exactly fits", 4 * MiB, 4 * MiB, 28 * MiB, 4 * MiB},
      {"a little short", 4 * MiB, 4 * MiB, 23 * MiB, Shrunk},
      {"half the sort", 8 * MiB, 8 * MiB, 40 * MiB, Shrunk},
      {"contents alone pass it", 4 * MiB, 4 * MiB, 6 * MiB, MinDiffWindow},
      {"old smaller than the least window", MiB / 2, 4 * MiB, 2 * MiB, MiB / 2},
      {"no old content", 0, MiB, 4 * MiB, 0},
  };
  for (const Case& c : cases) {
    uint64_t window = ChunkDiffWindow(c.oldBytes, c.newBytes, c.budget);
    if (c.window != Shrunk) {
      EXPECT_EQ(window, c.window) << c.name;
    } else {
      EXPECT_LT(window, c.oldBytes) << c.name;
      EXPECT_GE(window, MinDiffWindow) << c.name;
      EXPECT_LE(ChunkDiffMemory(c.oldBytes, c.newBytes, window), c.budget) << c.name;
      // The largest such window: one more sorted byte per four would pass the budget.
      EXPECT_GT(ChunkDiffMemory(c.oldBytes, c.newBytes, window + 1), c.budget) << c.name;
    }
  }
}
