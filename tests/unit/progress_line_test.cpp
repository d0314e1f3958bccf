/*
 * Tests the helpers behind a download's progress line. TimeLeftText turns total, received and a
 * rate in KB per second into a rounded estimate or an empty text. ProgressLineText reverses the
 * dash-separated parts for right-to-left reading. TLineRefresh allows a redraw once per 500 ticks,
 * and IsKnownTotal rejects lengths that stand for no size.
 */
#include "inet/progress_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int64_t MB = 1048576;
constexpr int64_t Unknown = 0xFFFFFFFFLL;  // an absent length as the client reads it

struct TimeLeftCase {
  const char* name;
  int64_t total;
  int64_t received;
  double kbPerSecond;
  const char* expected;
};

TEST(TimeLeftText, SaysOnlyWhatTheRateAndTotalSupport) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // At 1 KB/s, N·1024 bytes take N seconds. Up to 55 s rounds up to fives (37 to 40), 56 to 89 s
  // says a minute, and 90 s rounds to two. 3570 s is 59.5 min and says an hour. 4000 MB at 100
  // KB/s is 40960 s, shown as 11 h 23 min. One byte left still says 5 s, and anything past 99
  // hours gives no text.
  const TimeLeftCase cases[] = {
      {"no rate yet", 20 * MB, 0, 0.0, ""},
      {"a negative rate", 20 * MB, 0, -5.0, ""},
      {"not a number", 20 * MB, 0, nan, ""},
      {"an endless rate", 20 * MB, 0, inf, ""},
      {"unknown total", Unknown, 5 * MB, 100.0, ""},
      {"no total at all", 0, 0, 100.0, ""},
      {"all arrived", 20 * MB, 20 * MB, 100.0, ""},
      {"more than announced", 20 * MB, 21 * MB, 100.0, ""},
      {"one byte at a fast rate: five seconds at least", 2048, 2047, 1000.0, "about 5 s left"},
      {"40 s", 40 * 1024, 0, 1.0, "about 40 s left"},
      {"37 s rounds up to fives", 37 * 1024, 0, 1.0, "about 40 s left"},
      {"55 s", 55 * 1024, 0, 1.0, "about 55 s left"},
      {"56 s is about a minute", 56 * 1024, 0, 1.0, "about 1 min left"},
      {"89 s", 89 * 1024, 0, 1.0, "about 1 min left"},
      {"90 s rounds to two minutes", 90 * 1024, 0, 1.0, "about 2 min left"},
      {"from the part still missing", 20 * MB, 19 * MB, 1024.0 / 120, "about 2 min left"},
      {"59 min 29 s", 3569 * 1024, 0, 1.0, "about 59 min left"},
      {"59 min 30 s is an hour", 3570 * 1024, 0, 1.0, "about 1 h left"},
      {"an hour and five minutes", 3900 * 1024, 0, 1.0, "about 1 h 5 min left"},
      {"hours of a large file", 4000 * MB, 0, 100.0, "about 11 h 23 min left"},
      {"99 hours is still said", 99 * 3600 * 1024LL, 0, 1.0, "about 99 h left"},
      {"beyond that it means nothing", 99 * 3600 * 1024LL + 1024, 0, 1.0, ""},
      {"a crawl", 4000 * MB, 0, 0.0001, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeLeftText(c.total, c.received, c.kbPerSecond), c.expected) << c.name;
}

struct LineCase {
  const char* name;
  const char* text;
  bool rightToLeft;
  const char* expected;
};

TEST(ProgressLineText, RightToLeftPutsTheAmountsAtTheRightEdge) {
  // Only "   -   ", a dash with three spaces on each side, separates parts; right to left reverses
  // their order, and text without such a separator is left as it is.
  const LineCase cases[] = {
      {"left to right is the text itself",
       "1.0/2.0 MB   -   10.00 KB/Sec   -   about 40 s left", false,
       "1.0/2.0 MB   -   10.00 KB/Sec   -   about 40 s left"},
      {"right to left, three parts", "1.0/2.0 MB   -   10.00 KB/Sec   -   about 40 s left", true,
       "about 40 s left   -   10.00 KB/Sec   -   1.0/2.0 MB"},
      {"right to left, two parts", "1.0 MB   -   10.00 KB/Sec", true,
       "10.00 KB/Sec   -   1.0 MB"},
      {"right to left, amounts alone", "25000/50000 BytesArr", true, "25000/50000 BytesArr"},
      {"a single dash is not a separator", "a - b", true, "a - b"},
      {"empty", "", true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressLineText(c.text, c.rightToLeft), c.expected) << c.name;
}

TEST(LineRefresh, AtMostTwiceASecondAndAtOnceAfterAReset) {
  TLineRefresh refresh;
  EXPECT_TRUE(refresh.Due(10000)) << "the first text";
  EXPECT_FALSE(refresh.Due(10001));
  EXPECT_FALSE(refresh.Due(10499));
  // Due becomes true once 500 ticks have passed since the last true, so 10499 is too early and
  // 10500 is in time.
  EXPECT_TRUE(refresh.Due(10500));
  EXPECT_FALSE(refresh.Due(10600));
  refresh.Reset();
  EXPECT_TRUE(refresh.Due(10601)) << "the first text of the next download";
  // Across the wrap of the tick counter.
  TLineRefresh wrapping;
  EXPECT_TRUE(wrapping.Due(0xFFFFFF00u));
  // The tick difference is taken modulo 2^32: 0x10 − 0xFFFFFF00 is 272, under 500, while 0x200
  // gives 768.
  EXPECT_FALSE(wrapping.Due(0x00000010u));
  EXPECT_TRUE(wrapping.Due(0x00000200u));
}

TEST(IsKnownTotal, AbsentAndEmptyLengthsAreUnknown) {
  EXPECT_FALSE(IsKnownTotal(Unknown));
  EXPECT_FALSE(IsKnownTotal(0));
  // Zero, negative lengths and the absent-length value are unknown, while one below the absent
  // value is still a real total.
  EXPECT_FALSE(IsKnownTotal(-1));
  EXPECT_TRUE(IsKnownTotal(1));
  EXPECT_TRUE(IsKnownTotal(Unknown - 1));
}

}  // namespace
