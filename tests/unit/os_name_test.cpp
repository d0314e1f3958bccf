/*
 * Feeds OsNameFrom raw version facts (platform id, major, minor, build, 64-bit and server flags,
 * service pack) and checks the version string, short name, numeric code and build it returns. A
 * table covers each known release, and a second case covers a 9x build number with data packed in
 * its high bytes.
 */
#include <gtest/gtest.h>

#include "util/os_name.h"

namespace {

struct Case {
  uint32_t platform, major, minor, build;
  bool is64, server;
  const char* version;
  const char* name;
  uint32_t code;
};

TEST(OsName, Table) {
  // Platform 1, minor 10, build 3000 or more is reported as 4.90 "ME". A 6.1 server without 64-bit
  // keeps the name "7", and 10.0 ignores the server flag. An unknown NT minor gives "NTx" with
  // code 8, and an unknown platform an empty name with code 0.
  const Case cases[] = {
      {0, 3, 10, 0, false, false, "3.10", "32S", 0},
      {1, 4, 0, 950, false, false, "4.0", "95", 1},
      {1, 4, 10, 2222, false, false, "4.10", "98", 2},
      {1, 4, 10, 3000, false, false, "4.90", "ME", 4},  // an early ME reports 4.10
      {1, 4, 90, 3000, false, false, "4.90", "ME", 4},
      {1, 4, 3, 0, false, false, "4.3", "9x", 1},
      {2, 4, 0, 1381, false, false, "4.0", "NT", 8},
      {2, 5, 0, 2195, false, false, "5.0", "2000", 16},
      {2, 5, 1, 2600, false, false, "5.1", "XP", 32},
      {2, 5, 2, 3790, false, false, "5.2", "2003", 64},
      {2, 5, 2, 3790, true, false, "5.2", "XP.64", 256},
      {2, 6, 0, 6002, false, false, "6.0", "Vista", 128},
      {2, 6, 0, 6002, true, false, "6.0", "Vista.64", 512},
      {2, 6, 0, 6002, true, true, "6.0", "2008.64", 8192},
      {2, 6, 0, 6002, false, true, "6.0", "2008", 4096},
      {2, 6, 1, 7601, false, false, "6.1", "7", 1024},
      {2, 6, 1, 7601, true, false, "6.1", "7.64", 2048},
      {2, 6, 1, 7601, true, true, "6.1", "2008R2.64", 0x4000},
      {2, 6, 1, 7601, false, true, "6.1", "7", 1024},
      {2, 6, 2, 9200, false, false, "6.2", "8", 0x8000},
      {2, 6, 2, 9200, true, false, "6.2", "8.64", 0x10000},
      {2, 6, 2, 9200, true, true, "6.2", "2012.64", 0x20000},
      {2, 6, 3, 9600, false, false, "6.3", "8.1", 0x40000},
      {2, 6, 3, 9600, true, false, "6.3", "8.1.64", 0x80000},
      {2, 6, 3, 9600, true, true, "6.3", "2012R2.64", 0x100000},
      {2, 10, 0, 19045, false, false, "10.0", "10", 0x200000},
      {2, 10, 0, 19045, true, false, "10.0", "10.64", 0x400000},
      {2, 10, 0, 19045, true, true, "10.0", "10.64", 0x400000},
      {2, 6, 4, 1, true, true, "6.4", "NTx", 8},
      {3, 1, 0, 0, false, false, "1.0", "", 0},
  };
  for (const Case& c : cases) {
    OsFacts facts;
    facts.PlatformId = c.platform;
    facts.Major = c.major;
    facts.Minor = c.minor;
    facts.Build = c.build;
    // The service pack text is passed through unchanged in every row.
    facts.ServicePack = "Service Pack 1";
    facts.Is64Bit = c.is64;
    facts.IsServer = c.server;
    OsNameResult r = OsNameFrom(facts);
    EXPECT_EQ(r.Version, c.version) << c.name;
    EXPECT_EQ(r.Name, c.name) << c.version;
    EXPECT_EQ(r.Code, c.code) << c.name;
    EXPECT_EQ(r.Build, c.build) << c.name;
    EXPECT_EQ(r.ServicePack, "Service Pack 1");
  }
}

TEST(OsName, NineXBuildKeepsOnlyItsLowWord) {
  OsFacts facts;
  facts.PlatformId = 1;
  facts.Major = 4;
  facts.Minor = 10;
  // The high bytes hold major and minor; only the low 16 bits, 3000, come back as Build, and that
  // value is what selects ME.
  facts.Build = (4u << 24) | (10u << 16) | 3000u;  // how the 9x family fills it
  OsNameResult r = OsNameFrom(facts);
  EXPECT_EQ(r.Build, 3000u);
  EXPECT_EQ(r.Name, "ME");
  EXPECT_EQ(r.Version, "4.90");
}

}  // namespace
