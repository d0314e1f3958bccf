#include "common/printable_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrintableText, EscapesWhatWouldActOnATerminal) {
  struct Case {
    const char* what;
    std::string text, printed;
  };
  // C0 9B would decode to ESC, which is why an overlong form must be escaped byte by byte and not
  // decoded.
  const Case cases[] = {
      {"plain text", "Setup.exe 12 bytes", "Setup.exe 12 bytes"},
      {"backslashes of a path stay", "C:\\Acme\\x1b.exe", "C:\\Acme\\x1b.exe"},
      {"escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
      {"line feed and return", "one\ntwo\rthree", "one\\x0atwo\\x0dthree"},
      {"tab, bell and backspace", "\t\a\b", "\\x09\\x07\\x08"},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
      {"first and last C0", std::string("\x01\x1f"), "\\x01\\x1f"},
      {"DEL", "x\x7f", "x\\x7f"},
      {"space and tilde are printable", " ~", " ~"},
      {"UTF-8 letters stay", "sch\xC3\xB6n \xE2\x82\xAC \xF0\x9F\x98\x80", "sch\xC3\xB6n \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"C1 control CSI", "\xC2\x9B" "31m", "\\u009b31m"},
      {"first and last C1", "\xC2\x80\xC2\x9F", "\\u0080\\u009f"},
      {"no-break space is printable", "\xC2\xA0", "\xC2\xA0"},
      {"lone 8-bit byte (code page text)", "caf\xE9", "caf\\xe9"},
      {"raw CSI byte", "\x9B" "2J", "\\x9b2J"},
      {"overlong form of ESC", "\xC0\x9B", "\\xc0\\x9b"},
      {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"sequence cut at the end", "ab\xE2\x82", "ab\\xe2\\x82"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.printed) << c.what;
}
