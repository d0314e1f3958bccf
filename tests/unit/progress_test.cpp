/*
 * Checks the text a download progress display shows. FormatDecimal writes numbers with a point and
 * comma groups. TBytesRate turns a total, an amount received and each read's size into amount,
 * rate and time-left text. TProgBar hands range and step events to one callback and calls a
 * second, pumping callback around them. The rate tests give TBytesRate a scripted clock whose
 * ticks are listed one per update.
 */
#include "inet/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "util/text.h"

namespace {

struct DecimalCase {
  double value;
  int decimals;
  bool separators;
  const char* expected;
};

TEST(FormatDecimal, PointAndThousandsRegardlessOfLocale) {
  // Rounding is to the nearest value at the given decimals, and a carry can add a group: 999.96
  // with one decimal becomes 1,000.0. The values 1953.125 and 976.5625 are 2000000/1024 and
  // 1000000/1024, the KB figures used in the amount test below.
  const DecimalCase cases[] = {
      {98765.4, 1, true, "98,765.4"},     {456.7, 1, true, "456.7"},
      {1953.125, 1, true, "1,953.1"},     {976.5625, 1, true, "976.6"},
      {0.0, 1, true, "0.0"},              {999.96, 1, true, "1,000.0"},
      {1234567.0, 1, true, "1,234,567.0"}, {1234567.891, 2, false, "1234567.89"},
      {12.5, 2, false, "12.50"},          {0.04, 2, false, "0.04"},
      {100.0, 1, true, "100.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDecimal(c.value, c.decimals, c.separators), c.expected)
        << c.value << " with " << c.decimals << " decimals";
  }
}

struct AmountCase {
  int64_t total;
  int64_t received;
  const char* expected;
};

TEST(BytesRate, AmountsPickTheUnitFromTheTotal) {
  // The unit follows from the total alone. Up to 102400 bytes (100 KB) amounts stay whole bytes,
  // up to 10485760 (10 MB) they are KB, and above that MB, each with one decimal. The received
  // amount is written in the total's unit, so 1000000 of 2000000 bytes reads 976.6/1,953.1 KB.
  const AmountCase cases[] = {
      {50000, 25000, "25000/50000 BytesArr"},
      {2000000, 1000000, "976.6/1,953.1 KB"},
      {20 * 1048576LL, 10 * 1048576LL, "10.0/20.0 MB"},
      {200000, 0, "0.0/195.3 KB"},
      {20 * 1048576LL, 0, "0.0/20.0 MB"},
      {102400, 0, "0/102400 BytesArr"},         // at the KB limit: still bytes
      {102401, 102401, "100.0/100.0 KB"},       // just above it
      {10485760, 10485760, "10,240.0/10,240.0 KB"},  // at the MB limit: still KB
      {10485761, 5242880, "5.0/10.0 MB"},
  };
  for (const auto& c : cases) {
    TBytesRate meter = TBytesRate::ForTotal(c.total, [] { return 100000u; });
    EXPECT_EQ(meter.ProgressText(c.total, c.received, 0), c.expected) << c.total;
  }
}

// A clock that returns the given ticks one per call.
TTickSource Ticks(std::vector<uint32_t> ticks) {
  // The position sits behind a shared_ptr so that every copy of the returned function advances the
  // same counter. vector::at throws once the ticks run out, which fails the test instead of
  // reading past the end.
  auto at = std::make_shared<size_t>(0);
  return [ticks, at] { return ticks.at((*at)++); };
}

struct Update {
  int32_t bytesRead;
  const char* rate;  // expected rate part, "" when none
};

struct RateCase {
  const char* name;
  std::vector<uint32_t> ticks;
  std::vector<Update> updates;
};

TEST(BytesRate, RateFromTheFifthUpdateAtMostTwiceASecond) {
  // The rate is the bytes of the newest four reads over the span of the newest five ticks, in KB
  // per second with two decimals. In the first case, 4 × 1024 bytes over 400 ms gives 10.00. A
  // rate is kept until an update comes more than 500 ms after the one that computed it: 10900 is
  // exactly 500 ms after 10400 and keeps 10.00, while 10901 recomputes. In the wrap case the first
  // tick lies 600 ticks before the counter wraps, so the span is 1200 ms and 4 KB gives 3.33.
  const RateCase cases[] = {
      {"first four updates carry no rate; fifth has",
       {10000, 10100, 10200, 10300, 10400},
       {{1024, ""}, {1024, ""}, {1024, ""}, {1024, ""}, {1024, "10.00"}}},
      {"updates within 500 ms keep the rate; after more than 500 ms it is recomputed",
       {10000, 10100, 10200, 10300, 10400, 10500, 10900, 10901},
       // 8th: ticks 10300..10901 span 601 ms; the newest four reads hold 8192 bytes.
       {{1024, ""}, {1024, ""}, {1024, ""}, {1024, ""}, {1024, "10.00"},
        {2048, "10.00"}, {1024, "10.00"}, {4096, "13.31"}}},
      {"the oldest read is not part of the amount",
       {20000, 21000, 22000, 23000, 24000},
       {{999999, ""}, {512, ""}, {512, ""}, {512, ""}, {512, "0.50"}}},
      {"the tick counter wraps",
       {0xFFFFFDA8u, 0xFFFFFED4u, 0, 300, 600},
       {{1024, ""}, {1024, ""}, {1024, ""}, {1024, ""}, {1024, "3.33"}}},
      {"a sample taken at tick 0 still counts",
       {0, 300, 600, 900, 1200},
       {{1024, ""}, {1024, ""}, {1024, ""}, {1024, ""}, {1024, "3.33"}}},
      {"no time passed: no rate yet",
       {5000, 5000, 5000, 5000, 5000, 5600},
       {{1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""}, {1024, "1.67"}}},
  };
  for (const auto& c : cases) {
    TBytesRate meter(false, false, Ticks(c.ticks));
    int64_t received = 0;
    for (size_t i = 0; i < c.updates.size(); ++i) {
      received += c.updates[i].bytesRead;
      std::string amounts = std::to_string(received) + "/99999999 BytesArr";
      std::string rate = c.updates[i].rate;
      std::string expected = rate.empty() ? amounts : amounts + "   -   " + rate + " KB/Sec";
      EXPECT_EQ(meter.ProgressText(99999999, received, c.updates[i].bytesRead), expected)
          << c.name << ", update " << i + 1;
    }
  }
}

TEST(BytesRate, UnknownTotalShowsTheAmountAlone) {
  // A total of 0xFFFFFFFF or 0 shows only the amount. Its unit then follows the amount with the
  // same 100 KB and 10 MB limits: 30 × 1048576 + 52429 bytes is about 30.05 MB and is written 30.1
  // MB.
  const AmountCase cases[] = {
      {0xFFFFFFFFLL, 0, "0 BytesArr"},
      {0xFFFFFFFFLL, 102400, "102400 BytesArr"},
      {0xFFFFFFFFLL, 102401, "100.0 KB"},
      {0xFFFFFFFFLL, 10485761, "10.0 MB"},
      {0xFFFFFFFFLL, 30 * 1048576LL + 52429, "30.1 MB"},
      {0, 5000, "5000 BytesArr"},
  };
  for (const auto& c : cases) {
    TBytesRate meter = TBytesRate::ForTotal(c.total, [] { return 100000u; });
    EXPECT_EQ(meter.ProgressText(c.total, c.received, 0), c.expected) << c.received;
  }
}

struct StepCase {
  const char* name;
  int64_t total;
  std::vector<const char*> texts;  // one per update of 1024 bytes, 100 ms apart
};

TEST(BytesRate, StepTextAddsTheTimeLeftOnceTheRateIsKnown) {
  // Time left is the missing bytes over the rate: 619520 − 5120 = 614400 bytes is 600 KB, which at
  // 10 KB/Sec is 60 s and reads about 1 min left. It is left out when the total is unknown or
  // nothing is missing.
  const StepCase cases[] = {
      {"known total: time left joins the rate",
       600 * 1024 + 5120,  // 600 KB still missing at 10 KB/Sec
       {"1024/619520 BytesArr", "2048/619520 BytesArr", "3072/619520 BytesArr",
        "4096/619520 BytesArr",
        "5120/619520 BytesArr   -   10.00 KB/Sec   -   about 1 min left"}},
      {"unknown total: amount and rate only",
       0xFFFFFFFFLL,
       {"1024 BytesArr", "2048 BytesArr", "3072 BytesArr", "4096 BytesArr",
        "5120 BytesArr   -   10.00 KB/Sec"}},
      {"nothing left: no time left",
       5120,
       {"1024/5120 BytesArr", "2048/5120 BytesArr", "3072/5120 BytesArr", "4096/5120 BytesArr",
        "5120/5120 BytesArr   -   10.00 KB/Sec"}},
  };
  for (const auto& c : cases) {
    TBytesRate meter(false, false, Ticks({10000, 10100, 10200, 10300, 10400}));
    for (size_t i = 0; i < c.texts.size(); ++i)
      EXPECT_EQ(meter.StepText(c.total, int64_t(i + 1) * 1024, 1024), c.texts[i])
          << c.name << ", update " << i + 1;
    EXPECT_DOUBLE_EQ(meter.Rate(), 10.0) << c.name;
  }
}

TEST(ProgBar, ForwardsEventsBetweenPumpingPasses) {
  std::vector<std::string> log;
  TProgBar bar(
      [&](int event, int minimum, int maximum, int position, int step, const std::string& text) {
        log.push_back("cb " + std::to_string(event) + "," + std::to_string(minimum) + "," +
                      std::to_string(maximum) + "," + std::to_string(position) + "," +
                      std::to_string(step) + "," + text);
      },
      [&] { log.push_back("pump"); });
  bar.SetRange(1, 6);
  bar.SetFileName("setup.exe");
  bar.Step("1/5 BytesArr");
  bar.Step("4/5 BytesArr", 3);  // one event for a block that holds three steps
  // Range and step each produce one callback with a pump before and after, while the file name
  // only pumps. The range 1..6 arrives as event 0 with minimum 0, maximum 6 and position 1. A step
  // passes its count in the step field along with its text.
  const std::vector<std::string> expected = {
      "pump", "cb 0,0,6,1,1,", "pump",  // range
      "pump",                           // file name: no event
      "pump", "cb 1,0,0,0,1,1/5 BytesArr", "pump",
      "pump", "cb 1,0,0,0,3,4/5 BytesArr", "pump",  // one event for three steps
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
