#include "util/file_name_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsSafeFileName, TakesNamesWindowsStoresAsNamed) {
  for (const char* name : {"setup.exe", "x", "..a", "a..b", ".hidden", "name with blanks.txt",
                           "COM10", "LPT10.txt", "COMA", "LPT\xB4", "COM\xB1", "CONSOLE.exe",
                           "nul_file", "CON$", "Ünïcode.exe"})
    EXPECT_TRUE(IsSafeFileName(name)) << name;
  EXPECT_TRUE(IsSafeFileName(std::string(255, 'a')));
}

// Download mode once passed device names, wildcards and trailing dots and blanks: each of
// these would write somewhere else than the named file, or nowhere.
TEST(IsSafeFileName, RefusesDevicesWildcardsSeparatorsAndDroppedEndings) {
  for (const char* name : {"", ".", "..", "NUL", "nul.exe", "con .log", "Aux", "PRN.x.y",
                           "COM1", "lpt9.dat", "CONIN$", "conout$.txt", "setup.exe.",
                           "setup.exe ", "*", "set?p.exe", "a<b", "a>b", "a\"b", "a|b",
                           "a:stream", "a\\b", "a/b", "a\tb", "\x7f\x01"})
    EXPECT_FALSE(IsSafeFileName(name)) << "\"" << name << "\"";
  EXPECT_FALSE(IsSafeFileName(std::string(256, 'a')));
  EXPECT_FALSE(IsSafeFileName(std::string("a\0b", 3)));
}

// The ports Windows reserves beyond COM1-9 and LPT1-9: port 0 and the superscript digits of
// code page 1252 (0xB9, 0xB2, 0xB3), in any case and with any extension.
TEST(IsSafeFileName, RefusesEveryPortDeviceName) {
  for (const char* name : {"COM0", "lpt0", "LPT0.txt", "com0 .exe", "COM\xB9", "COM\xB2",
                           "COM\xB3.exe", "LPT\xB9", "lpt\xB2.dat", "LPT\xB3 .log", "COM5",
                           "LPT1"})
    EXPECT_FALSE(IsSafeFileName(name)) << name;
}

}  // namespace
