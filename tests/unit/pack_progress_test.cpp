/*
 * Checks the progress text shown while a package is packed, and the ProgressMeter that prints it.
 * Sizes are given in KiB, MiB or GiB with a truncated percentage. A rate and a rounded-up time
 * left are added only once enough time has passed and something is done. ProgressMeter takes an
 * output callback, the total and an injected clock. It shows the first step at once, skips steps
 * that come too soon, and on End repeats the last text with the end flag set.
 */
#include "common/pack_progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {
// One mebibyte in bytes; every size in these cases is a multiple of it or a small byte count.
constexpr uint64_t MiB = 1 << 20;

TEST(PackProgressText, ShowsSizesRateAndTimeLeft) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    uint64_t done, total;
    double seconds;
    const char* expected;
  };
  // Worked: 96 of 256 MiB in 2 s is 48 MiB/s and 37.5%, shown as 37%. The 160 MiB left take 3.3 s,
  // shown as 0:04. In the minutes case, 246 MiB at 1 MiB/s is 246 s, or 4:06. In the hours case,
  // 8191 s is 2:16:31. When done exceeds total, the total is raised to match.
  const Case cases[] = {
      {"at the start: no rate yet", 0, 256 * MiB, 0.0, "0.0 of 256.0 MiB (0%)"},
      {"too early for a rate", 10 * MiB, 256 * MiB, 0.4, "10.0 of 256.0 MiB (3%)"},
      {"nothing packed yet", 0, 256 * MiB, 3.0, "0.0 of 256.0 MiB (0%)"},
      {"a clock that went wrong", 10 * MiB, 256 * MiB, nan, "10.0 of 256.0 MiB (3%)"},
      {"rate and seconds left", 96 * MiB, 256 * MiB, 2.0,
       "96.0 of 256.0 MiB (37%), 48.0 MiB/s, 0:04 left"},
      {"minutes", 10 * MiB, 256 * MiB, 10.0, "10.0 of 256.0 MiB (3%), 1.0 MiB/s, 4:06 left"},
      {"hours", 1 * MiB, 8192 * MiB, 1.0, "1.0 of 8192.0 MiB (0%), 1.0 MiB/s, 2:16:31 left"},
      {"part seconds round up", 3 * MiB, 4 * MiB, 1.0,
       "3.0 of 4.0 MiB (75%), 3.0 MiB/s, 0:01 left"},
      {"done: no time left", 256 * MiB, 256 * MiB, 4.0, "256.0 of 256.0 MiB (100%), 64.0 MiB/s"},
      {"more than counted", 300 * MiB, 256 * MiB, 3.0, "300.0 of 300.0 MiB (100%), 100.0 MiB/s"},
      {"nothing to pack", 0, 0, 1.0, "0.0 of 0.0 KiB (100%)"},
      {"small totals in KiB", 512, 2048, 0.0, "0.5 of 2.0 KiB (25%)"},
      {"large totals in GiB", 5 * 1024 * MiB, 20 * 1024 * MiB, 0.0, "5.0 of 20.0 GiB (25%)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackProgressText(c.done, c.total, c.seconds), c.expected) << c.what;
}

TEST(ProgressMeter, ShowsAtMostEveryQuarterSecondAndEndsTheLine) {
  double now = 100.0;
  std::vector<std::pair<std::string, bool>> shown;
  // The clock lambda reads `now`, so the test moves time forward by hand between steps.
  ProgressMeter meter(
      [&](const std::string& text, bool end) {
        shown.push_back({text, end});
      },
      4 * MiB, [&] { return now; });
  meter.Add(MiB);  // the first step is shown at once
  now += 0.1;
  // Only 0.1 s after the first shown step, so nothing is printed and `shown` keeps one entry.
  meter.Add(MiB);  // too soon
  now += 0.9;
  // At 1.0 s after the start, 3 MiB are done: 3.0 MiB/s. The last MiB takes a third of a second,
  // rounded up to 0:01.
  meter.Add(MiB);
  // End prints the last text again with the end flag, which makes the third entry.
  meter.End();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], std::make_pair(std::string("1.0 of 4.0 MiB (25%)"), false));
  EXPECT_EQ(shown[1],
            std::make_pair(std::string("3.0 of 4.0 MiB (75%), 3.0 MiB/s, 0:01 left"), false));
  EXPECT_EQ(shown[2],
            std::make_pair(std::string("3.0 of 4.0 MiB (75%), 3.0 MiB/s, 0:01 left"), true));
}
}  // namespace
