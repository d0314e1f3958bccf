/*
 * Tests three parsers of the builder's input: ParseSize for byte counts with binary suffixes,
 * ParseArgs for options, their values and positionals checked against a list of specs, and
 * BuildLanguageSections for language text files, which are read into sections beside the built-in
 * English one. The LanguageFiles fixture gives each test its own temporary folder, and File writes
 * a file there and returns its path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "building/language_files.h"
#include "common/options.h"

namespace {
TEST(ParseSize, ReadsBytesAndBinarySuffixes) {
  // Suffixes multiply by powers of 1024 in either case: 3M is 3 << 20, which is 3145728.
  const std::pair<const char*, uint64_t> good[] = {
      {"0", 0}, {"4096", 4096}, {"4K", 4096}, {"4k", 4096}, {"3M", 3u << 20},
      {"1G", uint64_t(1) << 30}, {"18446744073709551615", UINT64_MAX}};
  for (auto [text, value] : good) EXPECT_EQ(ParseSize(text), value) << text;
  // The last two overflow: 2^64 written out, and 17179869184G, which is 2^34 times 2^30, again
  // 2^64 and one past UINT64_MAX.
  for (const char* text : {"", "K", "-1", "4KB", "4 K", "1.5M", "x", "18446744073709551616",
                           "17179869184G"})
    EXPECT_FALSE(ParseSize(text).has_value()) << text;
}

TEST(ParseArgs, ReadsOptionsValuesAndPositionals) {
  // Judged by the cases below, the first bool lets an option take a value and the second lets it
  // repeat: --many may come twice, --output may not.
  const std::vector<OptionSpec> specs = {
      {"--flag"}, {"--output", true}, {"--many", true, true}};
  ParsedArgs p;
  std::string error;
  // -o stands for --output, --many=1 gives a value after an equal sign, and everything after -- is
  // positional, so the second --flag ends up among the positionals.
  ASSERT_TRUE(ParseArgs({"a", "-o", "x", "--many=1", "--flag", "--many", "2", "--", "--flag"},
                        specs, p, error))
      << error;
  EXPECT_EQ(p.Get("--output"), "x");
  EXPECT_EQ(p.All("--many"), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(p.Has("--flag"));
  EXPECT_EQ(p.Positional, (std::vector<std::string>{"a", "--flag"}));

  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--nope"}, "unknown option --nope"},
      {{"--output"}, "--output needs a value"},
      {{"--flag=1"}, "--flag takes no value"},
      {{"-o", "a", "--output", "b"}, "--output is given more than once"},
  };
  for (const auto& [args, text] : bad) {
    ParsedArgs q;
    EXPECT_FALSE(ParseArgs(args, specs, q, error)) << text;
    EXPECT_EQ(error, text);
  }
}

class LanguageFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("ondrix_lang_test_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Writes the bytes unchanged, so byte order marks and CR LF reach the parser; the same name
  // overwrites the earlier file.
  std::string File(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir;
};

TEST_F(LanguageFiles, SectionsFromFilesJoinTheBuiltInEnglish) {
  // The byte order mark, the comment and the blank line are skipped, and CR LF ends a line; the
  // key s6 loses its spaces, but its value keeps the space after the equal sign.
  std::string german = File("de.txt",
                            "\xEF\xBB\xBF# comment\r\n\r\nGerman\r\ns1=Entpacke...\r\n"
                            "BtnText=|&OK|&Abbrechen|\r\n s6 = <P>Weiter?<P>\r\n");
  // A section named english in any case joins the built-in English: S1 overrides s1 under the
  // built-in key, and Extra is appended after the built-in keys, so English stays section 0.
  std::string english = File("en.txt", "english\nS1=Unpacking\nExtra=1\n");
  std::vector<LanguageSection> sections;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(BuildLanguageSections({{german, english}, "Demo", 0}, sections, warnings, error)) << error;
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[1].Name, "German");
  EXPECT_EQ(sections[1].Texts, (LanguageTexts{{"s1", "Entpacke..."},
                                              {"BtnText", "|&OK|&Abbrechen|"},
                                              {"s6", " <P>Weiter?<P>"}}));
  LanguageTexts expected = BuiltInEnglishTexts();
  for (auto& [key, value] : expected) {
    if (key == "s0" || key == "Attention") value = "Demo";
    if (key == "s1") value = "Unpacking";
  }
  expected.emplace_back("Extra", "1");
  EXPECT_EQ(sections[0].Texts, expected);
}

TEST_F(LanguageFiles, RefusesMalformedFiles) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"", "no section name"},
      {"# only a comment\n", "no section name"},
      {"German\nno equal sign\n", "line 2: expected key=value"},
      {"German\n=value\n", "line 2: expected key=value"},
      {"German\ns1=a\nS1=b\n", "line 3: the key S1 is given twice"},
      {"German\ns1=a\x01" "b\n", "line 2: holds a control byte"},
  };
  for (const Case& c : cases) {
    std::vector<LanguageSection> sections;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(BuildLanguageSections({{File("bad.txt", c.text)}, "", 0}, sections, warnings, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_NE(error.find("bad.txt"), std::string::npos) << error;
  }
  std::vector<LanguageSection> sections;
  std::vector<std::string> warnings;
  std::string error;
  // Section names are compared trimmed and in any case, so GERMAN in b.txt is a second German.
  std::string a = File("a.txt", "German\ns1=x\n"), b = File("b.txt", " GERMAN \ns1=y\n");
  EXPECT_FALSE(BuildLanguageSections({{a, b}, "", 0}, sections, warnings, error));
  EXPECT_NE(error.find("a second section"), std::string::npos) << error;
  EXPECT_FALSE(BuildLanguageSections({{(dir / "missing.txt").string()}, "", 0}, sections,
                                     warnings, error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
}
}  // namespace
