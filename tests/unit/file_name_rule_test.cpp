#include "util/file_name_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsSafeFileName, TakesNamesWindowsStoresAsNamed) {
  for (const char* name : {"setup.exe", "x", "..a", "a..b", ".hidden", "name with blanks.txt",
                           "COM10", "LPT0.txt", "CONSOLE.exe", "nul_file", "CON$", "Ünïcode.exe"})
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

}  // namespace
