// Choosing the delta the information file offers for the base the agent keeps.
#include <gtest/gtest.h>

#include <string>

#include "agent/delta_offer.h"
#include "util/ini_text.h"
#include "util/sha256.h"

namespace {

// DigestOf hashes a fixed text, giving each test stable, distinct digests; Hex gives the HexDigest
// text of that hash.
TDigest256 DigestOf(const char* text) { return Sha256Of(std::string(text)); }
std::string Hex(const char* text) { return HexDigest(DigestOf(text)); }
// Only the letters a to f are raised, so the digits stay and a digest's text can be checked for
// case-insensitive parsing.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  return s;
}

// Every found offer must name the digest of "new" as its update.
std::string Section(const std::string& body) {
  return "[Delta]\nUpdateSHA256=" + Hex("new") + "\n" + body;
}

// Each case looks up base-b's digest. Only the first two must find an entry, with its name and
// size. The others hold an entry beyond the count, a negative count, a missing or short update
// hash, a zero size, a size of 2^32 + 1, a size that is not a number, no name, or a 65-digit hash,
// and must be refused.
TEST(DeltaOffer, ChoosesTheEntryOfTheBase) {
  struct Case {
    const char* what;
    std::string info;
    bool found;
    const char* name;
    uint64_t size;
  };
  // a is a well-formed digest that is never the base looked up.
  const std::string a = Hex("base-a"), b = Hex("base-b");
  const Case cases[] = {
      {"second entry", Section("Deltas=2\nBaseSHA256_1=" + a + "\nNameOfDeltaFile_1=a.delta\n"
                               "SizeOfDeltaFile_1=10\nBaseSHA256_2=" + b +
                               "\nNameOfDeltaFile_2=b.delta\nSizeOfDeltaFile_2=4200\n"),
       true, "b.delta", 4200},
      {"upper-case hash", Section("Deltas=1\nBaseSHA256_1=" + Upper(b) +
                                  "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=7\n"),
       true, "b.delta", 7},
      {"no entry for the base", Section("Deltas=1\nBaseSHA256_1=" + a +
                                        "\nNameOfDeltaFile_1=a.delta\nSizeOfDeltaFile_1=7\n"),
       false, "", 0},
      {"entry beyond Deltas", Section("Deltas=1\nBaseSHA256_2=" + b +
                                      "\nNameOfDeltaFile_2=b.delta\nSizeOfDeltaFile_2=7\n"),
       false, "", 0},
      {"negative count", Section("Deltas=-3\nBaseSHA256_1=" + b +
                                 "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=7\n"),
       false, "", 0},
      {"no update hash", "[Delta]\nDeltas=1\nBaseSHA256_1=" + b +
                             "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=7\n",
       false, "", 0},
      {"short update hash", "[Delta]\nUpdateSHA256=abc\nDeltas=1\nBaseSHA256_1=" + b +
                                "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=7\n",
       false, "", 0},
      {"zero size", Section("Deltas=1\nBaseSHA256_1=" + b +
                            "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=0\n"),
       false, "", 0},
      {"size beyond 4 GiB", Section("Deltas=1\nBaseSHA256_1=" + b +
                                    "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=4294967297\n"),
       false, "", 0},
      {"size not a number", Section("Deltas=1\nBaseSHA256_1=" + b +
                                    "\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=7k\n"),
       false, "", 0},
      {"no name", Section("Deltas=1\nBaseSHA256_1=" + b + "\nSizeOfDeltaFile_1=7\n"), false,
       "", 0},
      {"hash with a stray digit", Section("Deltas=1\nBaseSHA256_1=" + b +
                                          "0\nNameOfDeltaFile_1=b.delta\nSizeOfDeltaFile_1=7\n"),
       false, "", 0},
  };
  for (const Case& c : cases) {
    TIniText info(c.info);
    TDeltaOffer offer;
    std::string why;
    EXPECT_EQ(FindDeltaOffer(info, DigestOf("base-b"), offer, why), c.found) << c.what;
    // why must be empty exactly when an offer is found, and hold a reason otherwise.
    EXPECT_EQ(why.empty(), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(offer.name, c.name) << c.what;
    EXPECT_EQ(offer.size, c.size) << c.what;
    EXPECT_EQ(offer.update, DigestOf("new")) << c.what;
  }
}

// Deltas claims 1000 entries, but the only one present is number MaxDeltaEntries + 1; it must not
// be found, so lookup stops at the limit even when the count goes past it.
TEST(DeltaOffer, EntriesBeyondTheLimitAreNotRead) {
  std::string body = "Deltas=1000\n";
  const int at = MaxDeltaEntries + 1;
  body += "BaseSHA256_" + std::to_string(at) + "=" + Hex("base-b") + "\nNameOfDeltaFile_" +
          std::to_string(at) + "=b.delta\nSizeOfDeltaFile_" + std::to_string(at) + "=7\n";
  TIniText info(Section(body));
  TDeltaOffer offer;
  std::string why;
  EXPECT_FALSE(FindDeltaOffer(info, DigestOf("base-b"), offer, why));
}

// The hash of the empty string is included; upper-cased text must parse back to the same digest.
TEST(DeltaOffer, DigestTextRoundTrip) {
  for (const char* text : {"", "base-b", "new"}) {
    const TDigest256 digest = DigestOf(text);
    EXPECT_EQ(DigestHex(digest), HexDigest(digest));
    TDigest256 back{};
    ASSERT_TRUE(ParseDigestHex(Upper(DigestHex(digest)), back));
    EXPECT_EQ(back, digest);
  }
  TDigest256 out{};
  // Both strings keep the length at 64, one with a leading space and one with 'g' as the last
  // character, so only the characters can make them fail.
  EXPECT_FALSE(ParseDigestHex(" " + Hex("new").substr(1), out));
  EXPECT_FALSE(ParseDigestHex(Hex("new").substr(0, 63) + "g", out));
}

// Below 1024 the size is given in bytes, below 1048576 in rounded KB, and above that in MB to one
// decimal. For example, 421888 / 1024 = 412 KB, 1048575 / 1024 = 1023.999 shows as 1024 KB, and
// 9856614 / 1048576 = 9.40 MB.
TEST(DeltaOffer, SizesForTheLog) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 bytes"},          {1023, "1023 bytes"},       {1024, "1 KB"},
      {421888, "412 KB"},      {1048575, "1024 KB"},       {1048576, "1.0 MB"},
      {9856614, "9.4 MB"},     {uint64_t(5) << 30, "5120.0 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(TransferSizeText(bytes), text) << bytes;
}

}  // namespace
