// Language files in UTF-8 (or UTF-16, or legacy 8-bit) become sections in the code page of
// their Charset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "building/language_files.h"

namespace fs = std::filesystem;

namespace {
// Each test gets its own temporary folder, with a random number in its name; TearDown removes it
// along with everything inside.
class LanguageUtf8 : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ondrix_lang_utf8_" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes in binary mode, so line ends and byte order marks reach the reader exactly as given.
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Builds from one file; the section it adds (or English when it changes that one).
  bool Build(const std::string& bytes, LanguageSection& section, int codePage = 0,
             const std::string& product = "") {
    // The fixture members are reused by every case in a loop, so results from the previous build
    // are cleared first.
    sections.clear();
    warnings.clear();
    error.clear();
    std::string path = File("lang.txt", bytes);
    // The options are the files, the product name and a code page; 0 leaves the code page to each
    // section's Charset. On refusal, error holds the reason and section is left untouched.
    if (!BuildLanguageSections({{path}, product, codePage}, sections, warnings, error))
      return false;
    section = sections.back();
    return true;
  }
  // "(missing)" keeps an absent key apart from one whose value is empty.
  std::string Text(const LanguageSection& s, const std::string& key) {
    for (const auto& [k, v] : s.Texts)
      if (k == key) return v;
    return "(missing)";
  }
  fs::path dir;
  std::vector<LanguageSection> sections;
  std::vector<std::string> warnings;
  std::string error;
};

// The first line of the file names the section. Without a Charset line the text goes into code
// page 1252. A leading UTF-8 byte order mark is dropped from the name, and the name itself is
// converted like the texts, as the third case shows.
TEST_F(LanguageUtf8, EachSectionGoesIntoTheCodePageOfItsCharset) {
  struct Case {
    std::string file, name, s1;
  };
  const Case cases[] = {
      {"German\ns0=Größe\ns1=Dateien werden entpackt – bitte warten…\n", "German",
       "Dateien werden entpackt \x96 bitte warten\x85"},
      {"Russian\nCharset=204\ns1=Распаковка\n", "Russian",
       "\xD0\xE0\xF1\xEF\xE0\xEA\xEE\xE2\xEA\xE0"},
      {"日本語\nCharset=128\ns1=日本語\n", "\x93\xFA\x96\x7B\x8C\xEA", "\x93\xFA\x96\x7B\x8C\xEA"},
      {"\xEF\xBB\xBFPolski\nCharset = 238\ns1=Łódź\n", "Polski", "\xA3\xF3\x64\x9F"},
  };
  for (const Case& c : cases) {
    LanguageSection s;
    ASSERT_TRUE(Build(c.file, s)) << error;
    EXPECT_EQ(s.Name, c.name);
    EXPECT_EQ(Text(s, "s1"), c.s1) << c.file;
    // The message after "<<" is built only on failure, when warnings holds at least one entry.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
  }
}

// Both byte orders must yield the same section as the UTF-8 file would. Every character here fits
// in one 16-bit unit, so each unit becomes exactly two bytes.
TEST_F(LanguageUtf8, Utf16WithByteOrderMarkReadsAsUtf8Does) {
  // "Russian\r\nCharset=204\r\ns1=Жук\r\n" in both byte orders.
  std::u16string text = u"Russian\r\nCharset=204\r\ns1=Жук\r\n";
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (char16_t u : text) {
    // The little-endian form puts the low byte first.
    le += {char(u & 0xFF), char(u >> 8)};
    be += {char(u >> 8), char(u & 0xFF)};
  }
  for (const std::string& bytes : {le, be}) {
    LanguageSection s;
    ASSERT_TRUE(Build(bytes, s)) << error;
    EXPECT_EQ(s.Name, "Russian");
    EXPECT_EQ(Text(s, "s1"), "\xC6\xF3\xEA");
  }
  LanguageSection s;
  // The extra unit is the last thing in the file, so nothing can pair with it; the build fails
  // outright instead of warning.
  EXPECT_FALSE(Build(le + "\x3D\xD8", s));  // a lone surrogate
  EXPECT_NE(error.find("UTF-16"), std::string::npos) << error;
}

TEST_F(LanguageUtf8, LegacyBytesPassWithOneWarning) {
  LanguageSection s;
  ASSERT_TRUE(Build("German\ns0=Gr\xF6\xDF" "e\ns1=Entpacke \x85\ns6=Weiter?\n", s)) << error;
  EXPECT_EQ(Text(s, "s0"), "Gr\xF6\xDF" "e");
  EXPECT_EQ(Text(s, "s1"), "Entpacke \x85");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("lang.txt line 2: not UTF-8"), std::string::npos) << warnings[0];
  // A file that says it is UTF-8 and is not is broken, not legacy.
  EXPECT_FALSE(Build("\xEF\xBB\xBFGerman\ns0=Gr\xF6\xDF" "e\n", s));
  EXPECT_NE(error.find("line 2: not UTF-8"), std::string::npos) << error;
}

TEST_F(LanguageUtf8, RefusesWhatTheCodePageCannotHoldNamingFileLineAndCharacter) {
  struct Case {
    std::string file, product, error;
  };
  const Case cases[] = {
      {"German\ns0=ok\ns1=Жук\n", "", "lang.txt line 3: code page 1252 cannot hold the "
                                      "character U+0416 \"Ж\""},
      {"Russian\nCharset=204\ns1=Größe\n", "", "lang.txt line 3: code page 1251 cannot hold "
                                               "the character U+00F6 \"ö\""},
      {"Ελληνικά\ns1=x\n", "", "lang.txt line 1: code page 1252 cannot hold the character "
                               "U+0395 \"Ε\""},
      {"English\nCharset=204\n", "Größe", "--product: code page 1251 cannot hold the "
                                           "character U+00F6"},
      {"Symbol\nCharset=2\ns1=ü\n", "", "lang.txt line 2: Charset 2 names no ANSI code page; "
                                        "give --codepage"},
      {"German\nCharset=abc\ns1=ü\n", "", "lang.txt line 2: Charset abc: expected a number"},
  };
  for (const Case& c : cases) {
    LanguageSection s;
    // The code page is 0, so only each file's Charset decides.
    EXPECT_FALSE(Build(c.file, s, 0, c.product)) << c.file;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(LanguageUtf8, CodePageOptionServesCharsetsTheMapLacks) {
  LanguageSection s;
  // Nothing to convert: any Charset will do, as it always did.
  ASSERT_TRUE(Build("Symbol\nCharset=2\ns1=abc\n", s)) << error;
  // Bytes that are not UTF-8 are taken as they are, so there is nothing to convert and Charset 2
  // needs no code page.
  ASSERT_TRUE(Build("Symbol\nCharset=2\ns1=\xF0\xF1\n", s)) << error;  // not UTF-8
  EXPECT_EQ(Text(s, "s1"), "\xF0\xF1");
  // Charset 1 has no code page of its own, so the option's 1251 converts the text; the bytes match
  // the Charset=204 result of the UTF-16 test.
  ASSERT_TRUE(Build("Russian\nCharset=1\ns1=Жук\n", s, 1251)) << error;
  EXPECT_EQ(Text(s, "s1"), "\xC6\xF3\xEA");
  // A mapped Charset keeps its own code page.
  ASSERT_TRUE(Build("German\nCharset=0\ns1=Größe\n", s, 1251)) << error;
  EXPECT_EQ(Text(s, "s1"), "Gr\xF6\xDF" "e");
}

// When the file's only section is English, the product name is converted with that section's code
// page (1251 here) and fills both s0 and Attention. The English section is changed in place, not
// added, so exactly one section results.
TEST_F(LanguageUtf8, ProductNameFollowsTheEnglishSection) {
  LanguageSection s;
  ASSERT_TRUE(Build("English\nCharset=204\ns1=Распаковка\n", s, 0, "Продукт")) << error;
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(Text(s, "s0"), "\xCF\xF0\xEE\xE4\xF3\xEA\xF2");
  EXPECT_EQ(Text(s, "Attention"), "\xCF\xF0\xEE\xE4\xF3\xEA\xF2");
}
}  // namespace
