#include "inet/content_range.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseContentRange, ReadsTheOneFormAPartialAnswerUses) {
  struct Case {
    const char* text;
    bool valid;
    uint64_t first, last, total;
  };
  const Case cases[] = {
      {"bytes 0-0/1", true, 0, 0, 1},
      {"bytes 12582912-20971519/20971520", true, 12582912, 20971519, 20971520},
      {"Bytes 5-9/10", true, 5, 9, 10},
      {"BYTES\t5 - 9 / 10 ", true, 5, 9, 10},
      {"  bytes 5-9/10", true, 5, 9, 10},
      {"bytes 0-9223372036854775806/9223372036854775807", true, 0, 9223372036854775806u,
       9223372036854775807u},
      {"bytes 0-1/9223372036854775808", false, 0, 0, 0},  // past 2^63
      {"bytes 0-1/99999999999999999999999", false, 0, 0, 0},
      {"bytes 5-9/*", false, 0, 0, 0},    // unknown total: nothing to check against
      {"bytes */10", false, 0, 0, 0},     // the form of a refused range
      {"bytes 9-5/10", false, 0, 0, 0},   // first after last
      {"bytes 5-10/10", false, 0, 0, 0},  // last past the end
      {"bytes 5-9/10x", false, 0, 0, 0},
      {"bytes 5-9", false, 0, 0, 0},
      {"bytes5-9/10", false, 0, 0, 0},
      {"items 5-9/10", false, 0, 0, 0},
      {"bytes -5-9/10", false, 0, 0, 0},
      {"bytes +5-9/10", false, 0, 0, 0},
      {"bytes 5-/10", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"bytes", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto range = ParseContentRange(c.text);
    ASSERT_EQ(range.has_value(), c.valid) << c.text;
    if (!range) continue;
    EXPECT_EQ(range->first, c.first) << c.text;
    EXPECT_EQ(range->last, c.last) << c.text;
    EXPECT_EQ(range->total, c.total) << c.text;
  }
}

TEST(ContinuesPartial, OnlyTheExactRestOfTheSameFile) {
  struct Case {
    uint32_t status;
    const char* header;
    uint64_t have, total;
    bool continues;
  };
  const Case cases[] = {
      {206, "bytes 100-999/1000", 100, 1000, true},
      {200, "bytes 100-999/1000", 100, 1000, false},   // the server sent the whole file
      {206, "bytes 0-999/1000", 100, 1000, false},     // another start
      {206, "bytes 100-998/1000", 100, 1000, false},   // not up to the end
      {206, "bytes 100-1999/2000", 100, 1000, false},  // the file changed its length
      // The right start and the right last byte, but the server's file is longer now: only the
      // total tells the rest of another file from the rest of ours.
      {206, "bytes 100-999/2000", 100, 1000, false},
      {206, "bytes 100-999/1001", 100, 1000, false},
      {206, "bytes 100-999/*", 100, 1000, false},
      {206, "", 100, 1000, false},
      {206, "bytes 0-999/1000", 0, 1000, false},       // nothing to continue
      {206, "bytes 999-999/1000", 1000, 1000, false},  // nothing missing
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContinuesPartial(c.status, c.header, c.have, c.total), c.continues)
        << c.status << " " << c.header << " " << c.have << "/" << c.total;
}

}  // namespace
