// The Charset map, UTF-8 and UTF-16 checks, and conversion into code pages through iconv.
#include "common/charset_text.h"

#include <gtest/gtest.h>

#include "code_page_cases.h"

namespace {
TEST(CharsetMap, GivesTheAnsiCodePageOfEachCharacterSet) {
  const std::pair<int, int> map[] = {{0, 1252},   {238, 1250}, {204, 1251}, {161, 1253},
                                     {162, 1254}, {177, 1255}, {178, 1256}, {186, 1257},
                                     {163, 1258}, {222, 874},  {128, 932},  {134, 936},
                                     {129, 949},  {136, 950}};
  for (auto [charset, codePage] : map) {
    EXPECT_EQ(CodePageOfCharset(charset), codePage) << charset;
    EXPECT_TRUE(IsPackageCodePage(codePage)) << codePage;
  }
  EXPECT_EQ(PackageCodePages().size(), std::size(map));
  // Default, symbol, Mac, OEM and numbers that are no character set at all.
  for (int charset : {1, 2, 77, 255, -1, 1252, 256})
    EXPECT_FALSE(CodePageOfCharset(charset).has_value()) << charset;
  for (int codePage : {0, 437, 65001, 1200, 20127}) EXPECT_FALSE(IsPackageCodePage(codePage));
}

TEST(Utf8Check, AcceptsWellFormedTextOnly) {
  const std::pair<std::string, size_t> cases[] = {
      {"", std::string::npos},
      {"plain", std::string::npos},
      {"Größe 日本語 😀", std::string::npos},
      {"Gr\xF6\xDF" "e", 2},             // 1252 bytes
      {"a\xC3", 1},                      // cut short
      {"\xC0\xAF", 0},                   // overlong "/"
      {"x\xE0\x80\xAF", 1},              // overlong, three bytes
      {"\xED\xA0\x80", 0},               // a surrogate
      {"\xF4\x90\x80\x80", 0},           // beyond U+10FFFF
      {"ok\x80", 2},                     // a stray continuation byte
      {"\xE6\x97\xA5\xE6\x97", 3},       // the second character cut short
  };
  for (const auto& [text, bad] : cases) {
    EXPECT_EQ(FirstInvalidUtf8(text), bad) << text;
    EXPECT_EQ(IsValidUtf8(text), bad == std::string::npos) << text;
  }
}

TEST(Utf16Text, DecodesBothByteOrdersAndRefusesBrokenUnits) {
  std::string utf8;
  ASSERT_TRUE(Utf16ToUtf8(std::string("G\0\xF6\0\x16\x04", 6), false, utf8));
  EXPECT_EQ(utf8, "GöЖ");
  ASSERT_TRUE(Utf16ToUtf8(std::string("\0G\x65\xE5\xD8\x3D\xDE\x00", 8), true, utf8));
  EXPECT_EQ(utf8, "G日😀");
  const std::pair<std::string, bool> bad[] = {
      {std::string("G\0x", 3), false},          // odd length
      {std::string("\x3D\xD8", 2), false},      // a high surrogate at the end
      {std::string("\x3D\xD8G\0", 4), false},   // a high surrogate without its low one
      {std::string("\xDC\x00", 2), true},       // a low surrogate alone
  };
  for (const auto& [bytes, bigEndian] : bad) EXPECT_FALSE(Utf16ToUtf8(bytes, bigEndian, utf8));
}

TEST(CodePageText, EncodesAndDecodesExactly) {
  for (const CodePageCase& c : CodePageCases) {
    std::string out, badChar;
    ASSERT_TRUE(EncodeText(c.Utf8, c.CodePage, out, badChar)) << c.Utf8 << " " << badChar;
    EXPECT_EQ(out, c.Bytes) << c.Utf8;
    EXPECT_EQ(DecodeText(c.Bytes, c.CodePage), c.Utf8) << c.CodePage;
  }
}

TEST(CodePageText, NamesTheFirstCharacterTheCodePageCannotHold) {
  for (const UnheldCase& c : UnheldCases) {
    std::string out, badChar;
    EXPECT_FALSE(EncodeText(c.Utf8, c.CodePage, out, badChar)) << c.Utf8;
    EXPECT_EQ(badChar, c.Named) << c.Utf8;
  }
  std::string out, badChar;
  EXPECT_FALSE(EncodeText("a\xFF", 1252, out, badChar));
  EXPECT_EQ(badChar, "the byte \\xFF (not UTF-8)");
}

TEST(CodePageText, ShowsUndefinedBytesEscaped) {
  EXPECT_EQ(DecodeText("a\x81z", 1252), "a\\x81z");
  EXPECT_EQ(DecodeText("\x93\xFA\x93", 932), "日\\x93");  // a lead byte at the end
  EXPECT_EQ(DecodeText("plain", 932), "plain");
}

TEST(CodePageText, CharacterNames) {
  EXPECT_EQ(CharacterName("é and more"), "U+00E9 \"é\"");
  EXPECT_EQ(CharacterName("\x01"), "U+0001");
  EXPECT_EQ(CharacterName(""), "");
}
}  // namespace
