/*
 * Checks how second counts from 30 December 1899 become readable stamps, and how fractional day
 * counts become whole seconds. ReadableStamp holds anything before the origin at the origin,
 * except exactly minus one day, which reads the clock; it also stops at a far-future limit.
 * SecondsFromDays rounds to the nearest second and gives 0 for NaN, infinities and values beyond
 * int64.
 */
#include "agent/agent_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "util/text.h"

namespace {

constexpr int64_t Day = SecondsPerDay;
constexpr int64_t Jan2021 = 44197 * Day;  // 1 January 2021 00:00:00
// One second as a fraction of a day, for building day counts just off a whole second: 0.4 of it
// rounds down and 0.6 rounds up.
constexpr double OneSecond = 1.0 / 86400.0;

TEST(AgentTime, ReadableStampOfFixedMoments) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {Jan2021, "01-JAN-2021 00:00:00"},
      {Jan2021 + 3661, "01-JAN-2021 01:01:01"},
      {Jan2021 - 1, "31-DEC-2020 23:59:59"},
      {0, "30-DEC-1899 00:00:00"},
      {-2 * Day, "30-DEC-1899 00:00:00"},  // before the origin: held at the origin
      {-Day - 1, "30-DEC-1899 00:00:00"},
      {-Day + 1, "30-DEC-1899 00:00:00"},
      {-1, "30-DEC-1899 00:00:00"},
      {std::numeric_limits<int64_t>::min(), "30-DEC-1899 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadableStamp(c.seconds), c.text) << c.seconds;
}

// A day count of exactly -1 is the system's "now"; the clock may tick between the readings.
TEST(AgentTime, ReadableStampOfMinusOneDayIsNow) {
  const std::string before = DateTimeText(" ", NowDate());
  const std::string stamp = ReadableStamp(-Day);
  const std::string after = DateTimeText(" ", NowDate());
  EXPECT_TRUE(stamp == before || stamp == after) << stamp << " not in " << before << ".." << after;
  // Characters 7 to 10 of a stamp such as "01-JAN-2021 00:00:00" are the year.
  EXPECT_NE(stamp.substr(7, 4), "1899");
}

// Day 10000000 is the clamp: the day before still gives its own stamp, and every later value gives
// the same one.
TEST(AgentTime, ReadableStampClampsFarFuture) {
  const std::string limit = ReadableStamp(10000000 * Day);
  EXPECT_NE(limit, ReadableStamp(9999999 * Day));
  EXPECT_EQ(ReadableStamp(10000001 * Day), limit);
  EXPECT_EQ(ReadableStamp(std::numeric_limits<int64_t>::max()), limit);
}

TEST(AgentTime, SecondsFromDaysRoundsToNearest) {
  struct Case {
    double days;
    int64_t seconds;
  };
  const Case cases[] = {
      {0.0, 0},
      {1.0, Day},
      {44197.5, Jan2021 + Day / 2},
      {44197.0 + 0.4 * OneSecond, Jan2021},
      {44197.0 + 0.6 * OneSecond, Jan2021 + 1},
      {44197.0 - 0.6 * OneSecond, Jan2021 - 1},
      {-1.0, -Day},
      {-2.0 - 0.6 * OneSecond, -2 * Day - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsFromDays(c.days), c.seconds) << c.days;
}

TEST(AgentTime, SecondsFromDaysRefusesWhatDoesNotFit) {
  EXPECT_EQ(SecondsFromDays(std::nan("")), 0);
  // 1e300 days is far beyond the int64 maximum of about 9.22e18 seconds, so it gives 0.
  EXPECT_EQ(SecondsFromDays(1e300), 0);
  EXPECT_EQ(SecondsFromDays(-1e300), 0);
  EXPECT_EQ(SecondsFromDays(std::numeric_limits<double>::infinity()), 0);
  EXPECT_GT(SecondsFromDays(1e13), 0);  // still fits: 8.64e17 seconds
}

// Today is far above 2^31 seconds since 1899, which is what the agent codes have to carry.
TEST(AgentTime, NowIsAbove31Bits) {
  // 2^31 seconds is about 24855 days, roughly 68 years after the origin, so any present date
  // passes.
  EXPECT_GT(SecondsFromDays(NowDate()), int64_t{1} << 31);
}

}  // namespace
