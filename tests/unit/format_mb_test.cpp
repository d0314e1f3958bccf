#include "stub/format_mb.h"

#include <gtest/gtest.h>

namespace {

constexpr double MiB = 1048576.0;

TEST(FormatMB, DecimalsFollowTheSize) {
  struct Case {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0.000"},
      {-5 * MiB, "0.000"},        // negative counts show as nothing
      {1, "0.000"},
      {MiB / 2, "0.500"},
      {MiB - 1, "1.000"},         // rounds up, still written with three decimals
      {MiB, "1.00"},
      {5 * MiB, "5.00"},
      {10 * MiB, "10.00"},        // 10 is not above 10
      {10 * MiB + 64 * 1024, "10.1"},
      {700 * MiB, "700.0"},
      {1536 * MiB, "1536.0"},
      {5.0 * 1024 * 1024 * MiB, "5242880.0"},  // beyond 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMB(c.bytes), c.text) << c.bytes;
}

}  // namespace
