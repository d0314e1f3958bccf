// The builder's conversion on Windows goes through the system's code page functions: the same
// bytes as iconv gives on Linux, and no best-fit look-alikes.
#include <gtest/gtest.h>

#include "../unit/code_page_cases.h"
#include "common/charset_text.h"
#include "common/code_page_convert.h"

namespace {
TEST(CodePageConvertWin32, GivesTheSameBytesAsOnLinux) {
  for (const CodePageCase& c : CodePageCases) {
    std::string out, badChar;
    ASSERT_TRUE(EncodeText(c.Utf8, c.CodePage, out, badChar)) << c.Utf8 << " " << badChar;
    EXPECT_EQ(out, c.Bytes) << c.Utf8;
    EXPECT_EQ(DecodeText(c.Bytes, c.CodePage), c.Utf8) << c.CodePage;
  }
}

TEST(CodePageConvertWin32, RefusesWhatTheCodePageCannotHold) {
  for (const UnheldCase& c : UnheldCases) {
    std::string out, badChar;
    EXPECT_FALSE(EncodeText(c.Utf8, c.CodePage, out, badChar)) << c.Utf8 << " gave " << out;
    EXPECT_EQ(badChar, c.Named) << c.Utf8;
  }
  std::string out;
  EXPECT_FALSE(ConvertUtf8ToCodePage("a\xFF", 1252, out));  // not UTF-8
  EXPECT_FALSE(ConvertCodePageToUtf8("\x93", 932, out));    // a lead byte alone
  EXPECT_FALSE(ConvertUtf8ToCodePage("a", 12345, out));     // no such code page
}
}  // namespace
