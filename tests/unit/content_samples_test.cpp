// Content samples find the same stretches of content wherever they lie, and little else; and
// where a content moved to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "delta/content_samples.h"
#include "pack_test_util.h"

namespace {
std::vector<SamplePlace> SamplesOf(const std::string& content, size_t piece = 1 << 20) {
  ContentSamples samples;
  for (size_t at = 0; at < content.size(); at += piece)
    samples.Add(content.data() + at, std::min(piece, content.size() - at));
  return samples.Finish();
}

TEST(ContentSamples, SharedStretchesAreFoundWhereverTheyLie) {
  const std::string a = RandomBytes(200000, 1), b = RandomBytes(200000, 2);
  const std::vector<SamplePlace> samplesA = SamplesOf(a);
  // About one place in 512 is sampled.
  EXPECT_GT(samplesA.size(), 200000u / 512 / 2);
  EXPECT_LT(samplesA.size(), 200000u / 512 * 2);
  // Fed in pieces of any size, the same samples.
  EXPECT_EQ(SamplesOf(a, 777), samplesA);
  struct Case {
    const char* name;
    std::string other;
    double least, most;  // shared, as a part of a's samples
  };
  const Case cases[] = {
      {"itself", a, 1.0, 1.0},
      {"moved behind other bytes", b.substr(0, 50000) + a, 0.98, 1.0},
      {"its second half", a.substr(100000), 0.4, 0.6},
      {"bytes changed every 4 KiB", [&] {
         std::string s = a;
         for (size_t i = 2000; i < s.size(); i += 4096) s[i] = char(~s[i]);
         return s;
       }(), 0.8, 0.99},
      {"unrelated", b, 0.0, 0.01},
  };
  for (const Case& c : cases) {
    const double shared = double(SharedSamples(samplesA, SamplesOf(c.other))) / samplesA.size();
    EXPECT_GE(shared, c.least) << c.name;
    EXPECT_LE(shared, c.most) << c.name;
  }
  // Where a's first byte lies in each: behind the other bytes, before its own start when only
  // its second half is there, nowhere known in unrelated bytes.
  const std::string behind = b.substr(0, 50000) + a;
  EXPECT_EQ(MedianDrift(SamplesOf(behind), samplesA, -1), 50000);
  EXPECT_EQ(MedianDrift(SamplesOf(a.substr(100000)), samplesA, -1), -100000);
  EXPECT_EQ(MedianDrift(SamplesOf(b), samplesA, -1), -1);
}
}  // namespace
