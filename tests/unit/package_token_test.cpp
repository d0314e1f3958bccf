#include <gtest/gtest.h>

#include <set>

#include "package/package_reader.h"

namespace {

// Test-side encoder: key byte, lengths of the leading and trailing padding, padding, payload,
// check byte and closing key byte; the middle XORed with the key; hex digits shifted by 50.
struct TokenParts {
  std::string payload;
  uint8_t lead = 2;   // D[1]: bytes of padding before the payload
  uint8_t tail = 3;   // D[2]: the payload ends tail + 1 bytes before the end
  uint8_t first = 0x5C;
  uint8_t key = 0xA7;
};

// Sets the check byte (second to last) to the sum of all the other bytes.
void Seal(std::vector<uint8_t>& d) {
  uint8_t sum = 0;
  for (size_t i = 0; i < d.size(); ++i)
    if (i != d.size() - 2) sum = uint8_t(sum + d[i]);
  d[d.size() - 2] = sum;
}

std::string Hex(const std::vector<uint8_t>& d) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : d) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::vector<uint8_t> TokenBytes(const TokenParts& p) {
  std::vector<uint8_t> plain = {p.lead, p.tail};
  for (int i = 0; i < p.lead; ++i) plain.push_back(uint8_t(0x30 + i));
  plain.insert(plain.end(), p.payload.begin(), p.payload.end());
  for (int i = 0; i + 1 < p.tail; ++i) plain.push_back(uint8_t(0x60 + i));
  std::vector<uint8_t> d = {p.first};
  for (uint8_t b : plain) d.push_back(b ^ p.key);
  d.push_back(0);  // check byte, below
  d.push_back(p.first ^ p.key);
  Seal(d);
  return d;
}

std::string Shift(const std::string& hex) {
  std::string s = hex;
  for (char& c : s) c = char(c + 50);
  return s;
}

std::string EncodeToken(const TokenParts& p) {
  return Shift(Hex(TokenBytes(p)));
}

bool IsFailureNumber(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::stoi(text) <= 99998;
}

TEST(DecodeToken, RoundTrip) {
  struct Case {
    TokenParts parts;
  } cases[] = {
      {{"Hello"}},
      {{"abcdefghijkl", 0, 1}},  // 17 bytes, 34 characters, as the builder writes them
      {{std::string("\x00\x80\xFF", 3), 1, 1, 0xFF, 0x00}},
      {{"x", 5, 9, 0x01, 0xFE}},
  };
  for (auto& c : cases) {
    std::string token = EncodeToken(c.parts);
    EXPECT_EQ(DecodeToken(token), c.parts.payload) << token;
  }
  EXPECT_EQ(EncodeToken(cases[1].parts).size(), 34u);
}

TEST(DecodeToken, ShiftedLowerCaseHexDigitsAreRead) {
  TokenParts p{"Ok"};
  std::string lower;
  for (char c : EncodeToken(p)) {
    char h = char(c - 50);
    lower += char((h >= 'A' && h <= 'F' ? h + 32 : h) + 50);
  }
  EXPECT_EQ(DecodeToken(lower), "Ok");
}

// A group that is not hexadecimal reads as 0xFF and still takes part in the check.
TEST(DecodeToken, NonHexGroupReadsAsFF) {
  TokenParts p{"Pay", 1, 1, 0x12, 0x34};
  std::vector<uint8_t> d = TokenBytes(p);
  d[3] = 0xFF;  // the one leading padding byte
  Seal(d);
  std::string hex = Hex(d);
  hex.replace(6, 2, "Z!");
  EXPECT_EQ(DecodeToken(Shift(hex)), "Pay");
}

// An odd length makes the last character a group of its own: one hex digit.
TEST(DecodeToken, SingleLastCharacterIsAGroup) {
  TokenParts p{"Odd", 1, 1, 0x13, 0x1C};  // closing byte 0x13 ^ 0x1C = 0x0F
  std::string token = EncodeToken(p);
  ASSERT_EQ(token.substr(token.size() - 2), Shift("0F"));
  token.erase(token.size() - 2, 1);
  EXPECT_EQ(DecodeToken(token), "Odd");
}

TEST(DecodeToken, OffsetsPastTheEndGiveEmptyText) {
  const std::pair<uint8_t, uint8_t> lengths[] = {{200, 1}, {1, 200}, {0, 250}};
  for (auto [lead, tail] : lengths) {
    TokenParts p{"abc", 0, 0};
    std::vector<uint8_t> d = TokenBytes(p);  // no padding written: only the lengths lie
    d[1] = lead ^ p.key;
    d[2] = tail ^ p.key;
    Seal(d);
    EXPECT_EQ(DecodeToken(Shift(Hex(d))), "") << int(lead) << "," << int(tail);
  }
}

// A token that fails gives a number, a different one each time, so that two failed tokens
// never compare equal.
TEST(DecodeToken, FailuresGiveDifferingNumbers) {
  std::string badCheck = EncodeToken(TokenParts{"Hello"});
  badCheck[badCheck.size() - 3] ^= 1;  // flips a bit of the check byte's low digit
  const std::string inputs[] = {"", "b", "bcdefghi", "bcdefghijk", badCheck,
                                "not a token at all"};
  for (const std::string& in : inputs) {
    std::string previous;
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
      std::string out = DecodeToken(in);
      EXPECT_TRUE(IsFailureNumber(out)) << '"' << in << "\" gave \"" << out << '"';
      EXPECT_NE(out, previous) << in;
      previous = out;
      seen.insert(out);
    }
    EXPECT_GT(seen.size(), 15u) << in;  // spread, not a counter stuck on a few values
  }
}

}  // namespace
