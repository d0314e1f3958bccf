/*
 * Checks TSortedMap against std::map. Random sets and finds on a fixed seed must agree at every
 * step and in final size. String keys must match exactly, in letter case and in length, with a
 * later Set replacing the earlier value.
 */
#include "util/sorted_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace {

// The stub's lookup tables replaced std::map: the same finds and replacements, in any order.
TEST(SortedMap, AnswersAsStdMapDoes) {
  // The fixed seed makes the 2000 steps repeatable, and keys below 300 make replacements common.
  std::mt19937 random(21);
  TSortedMap<uint32_t, std::string> sorted;
  std::map<uint32_t, std::string> reference;
  for (int step = 0; step < 2000; ++step) {
    uint32_t key = random() % 300;
    if (random() % 2) {
      std::string value = "v" + std::to_string(step);
      // Set returns the stored value, here the one just given.
      EXPECT_EQ(sorted.Set(key, value), value);
      reference[key] = value;
    }
    const std::string* found = sorted.Find(key);
    auto expected = reference.find(key);
    ASSERT_EQ(found != nullptr, expected != reference.end()) << "key " << key;
    if (found) {
      EXPECT_EQ(*found, expected->second);
    }
  }
  EXPECT_EQ(sorted.Size(), reference.size());
  for (const auto& [key, value] : reference) EXPECT_EQ(*sorted.Find(key), value);
}

TEST(SortedMap, StringKeysCompareExactly) {
  TSortedMap<std::string, int> files;
  EXPECT_EQ(files.Find(""), nullptr);
  files.Set("SETUP.EXE", 1);
  files.Set("DATA\\A.BIN", 2);
  files.Set("SETUP.EXE", 3);  // a later chunk's file made again: the last identity counts
  ASSERT_NE(files.Find("SETUP.EXE"), nullptr);
  EXPECT_EQ(*files.Find("SETUP.EXE"), 3);
  EXPECT_EQ(*files.Find("DATA\\A.BIN"), 2);
  EXPECT_EQ(files.Find("setup.exe"), nullptr);
  EXPECT_EQ(files.Find("SETUP.EX"), nullptr);
  EXPECT_EQ(files.Size(), 2u);
}

}  // namespace
