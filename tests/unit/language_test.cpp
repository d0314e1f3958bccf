/*
 * Tests how packaged language texts are chosen and read. LanguageName maps language ids to names.
 * ChooseLanguageSection picks one section from a block built of 0x02 and 0x01 delimiters.
 * TGFileInfo reads keys, charset and font settings from the chosen section. That choice is
 * process-wide state shared by every TGFileInfo, so the fixture clears it before and after each
 * test and puts the user language back to English (9); the tests declared with plain TEST do not
 * touch it.
 */
#include <gtest/gtest.h>

#include <set>

#include "package/language_texts.h"
#include "package/package_reader.h"

namespace {

// Language blocks: sections delimited by 0x01 inside a list delimited by 0x02.
std::string Section(const std::string& name, const std::vector<std::string>& items) {
  // Section("English", {"s1=x"}) gives "\x01English\x01s1=x\x01": the name sits between two 0x01
  // and each item is followed by one.
  std::string s = "\x01" + name + "\x01";
  for (const std::string& item : items) s += item + "\x01";
  return s;
}

// Block({a, b}) gives "\x02" a "\x02" b "\x02", so every section is enclosed by 0x02 on both
// sides.
std::string Block(std::initializer_list<std::string> sections) {
  std::string s = "\x02";
  for (const std::string& section : sections) s += section + "\x02";
  return s;
}

// TearDown sets the user language back to English, so a test that changes it leaves the next test
// unaffected.
constexpr int English = 9, German = 7, French = 12;

class LanguageTest : public ::testing::Test {
protected:
  // Without this reset, a section chosen by an earlier test would answer every lookup here, as
  // ChoiceIsKeptForTheRun shows.
  void SetUp() override { ResetChosenLanguageSection(); }
  void TearDown() override {
    ResetChosenLanguageSection();
    SetUserLanguageId(English);
  }
  // Only the language block is set, so every lookup sees just that text.
  static TGFileInfo WithBlock(const std::string& block) {
    TGFileInfo info;
    info.LangBlock = block;
    return info;
  }
};

// For 52 there is no entry of its own, so the first entry whose number holds "52" answers, here
// 2052. Ids that no entry holds give an empty name, as do 0 and negative ids.
TEST(LanguageName, FirstItemHoldingTheDigits) {
  struct Case {
    int id;
    const char* name;
  } cases[] = {
      {9, "ENGLISH"},        {7, "GERMAN"},  {12, "FRENCH"},
      {1, "ARABIC"},         {54, "AFRIKAANS"},
      {26, "CROATIAN"},      // before SERBIAN, which has the same number
      {52, "CHINESE(SIMPLIFIED)"},  // no primary entry: 2052 holds the digits
      {2052, "CHINESE(SIMPLIFIED)"}, {1028, "CHINESE(TRADITIONAL)"},
      {3098, "SERBIAN(CYRILIC)"},    {2074, "SERBIAN(LATIN)"},
      {20, "NORWEGIAN"},     // ahead of 2052, 2067, 2070 and 2074, which also hold 20
      {42, "VIETNAMESE"},    {0, ""},  {1033, ""},  {99, ""},  {-9, ""},
  };
  for (auto& c : cases) EXPECT_EQ(LanguageName(c.id), c.name) << c.id;
}

// A section whose name matches the user's language wins, ignoring blanks and letter case (" german
// " matches). Otherwise English wins, and a lone section is taken whatever its name. Failing all
// of these, "*" marks no match, as it does for an empty block.
TEST_F(LanguageTest, SectionChoice) {
  const std::string english = Section("English", {"s1=Extracting"});
  const std::string german = Section(" german ", {"s1=Entpacken"});
  const std::string deutsch = Section("Deutsch", {"s1=Entpacken"});
  const std::string francais = Section("Francais", {"s1=Extraction"});
  struct Case {
    const char* name;
    std::string block;
    int language;
    std::string expected;
  } cases[] = {
      {"German user", Block({english, german}), German, german},
      {"French user falls back to English", Block({english, german}), French, english},
      {"unknown language falls back to English", Block({german, english}), 1033, english},
      {"single section whatever its name", Block({deutsch}), English, deutsch},
      {"single section, unknown language", Block({deutsch}), 1033, deutsch},
      {"no match at all", Block({deutsch, francais}), English, "*"},
      {"empty block", "", German, "*"},
      {"case of the name", Block({Section("ENGLISH", {}), german}), English,
       Section("ENGLISH", {})},
  };
  for (auto& c : cases) EXPECT_EQ(ChooseLanguageSection(c.block, c.language), c.expected) << c.name;
}

// The choice walks the block once: a block of many sections is no slower than its length.
TEST_F(LanguageTest, LongBlockFindsItsLastSection) {
  // Builds 50,000 sections named L0 to L49999 ahead of the German one, so the match is found only
  // at the very end.
  std::string block = "\x02";
  for (int i = 0; i < 50000; ++i) block += Section(std::string("L").append(std::to_string(i)), {"s1=x"}) + "\x02";
  block += Section("German", {"s1=Entpacken"}) + "\x02";
  EXPECT_EQ(ChooseLanguageSection(block, German), Section("German", {"s1=Entpacken"}));
  // A trailing 0x01 means the block no longer ends in 0x02, and the whole block is refused.
  EXPECT_EQ(ChooseLanguageSection(block + "\x01", German), "*");  // not a closed list
  // The lone section here is empty, so there is no name to take, unlike the one-section cases
  // above.
  EXPECT_EQ(ChooseLanguageSection(std::string("\x02\x02"), German), "*");  // one empty section
}

// One English section holds every key form that LangString must handle; "default" comes back only
// when a key is absent.
TEST_F(LanguageTest, KeyLookup) {
  TGFileInfo info = WithBlock(Block({Section(
      "English", {"S1=Wait", "s2=", "s3 =Spaced", "s4=a=b", "BtnText=|&Ja|&Nein|", "s5=<P>x"})}));
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"s1", "Wait"},        // keys ignore letter case
      {"s2", ""},            // present but empty: empty, not the default
      {"s3", "Spaced"},      // a blank before "=" is ignored
      {"s4", "a=b"},         // the value runs to the next 0x01
      {"BtnText", "|&Ja|&Nein|"},
      {"s5", "<P>x"},
      {"s6", "default"},     // absent
      {"s", "default"},      // no prefix match
  };
  for (auto& c : cases) EXPECT_EQ(info.LangString(c.key, "default"), c.expected) << c.key;
}

// The first lookup of the process chooses, and the choice holds for every object after it.
TEST_F(LanguageTest, ChoiceIsKeptForTheRun) {
  // German is set before the first lookup, so that lookup chooses the German section.
  SetUserLanguageId(German);
  TGFileInfo first = WithBlock(Block({Section("English", {"s1=Extracting"}),
                                      Section("German", {"s1=Entpacken"})}));
  TGFileInfo second = WithBlock(Block({Section("English", {"s1=Other"})}));
  EXPECT_EQ(first.LangString("s1", "d"), "Entpacken");
  // The second object has only an English section, yet the section chosen during the first
  // object's lookup is reused.
  EXPECT_EQ(second.LangString("s1", "d"), "Entpacken");  // its own block would say Other
  SetUserLanguageId(English);
  // Changing the language after the choice does not choose again.
  EXPECT_EQ(first.LangString("s1", "d"), "Entpacken");
  ResetChosenLanguageSection();
  // After the reset, the next lookup chooses again with English now in force.
  EXPECT_EQ(first.LangString("s1", "d"), "Extracting");
}

TEST_F(LanguageTest, NoMatchingSectionGivesDefaultsForTheRestOfTheRun) {
  SetUserLanguageId(English);
  TGFileInfo foreign = WithBlock(Block({Section("Deutsch", {"s1=Entpacken"}),
                                        Section("Francais", {"s1=Extraction"})}));
  TGFileInfo english = WithBlock(Block({Section("English", {"s1=Extracting"})}));
  EXPECT_EQ(foreign.LangString("s1", "d"), "d");
  // The "*" result is remembered like any other choice, so an object that does have an English
  // section still gets defaults.
  EXPECT_EQ(ChosenLanguageSection(), "*");
  EXPECT_EQ(english.LangString("s1", "d"), "d");
}

TEST_F(LanguageTest, ObjectWithoutPackageGivesDefaults) {
  TGFileInfo none;
  // With no block, LangString returns the default passed in, and the font settings take fixed
  // values.
  EXPECT_EQ(none.LangString("s1", DefaultLanguageText("s1")), "Extracting Files...");
  EXPECT_EQ(none.Charset(), 0);
  EXPECT_EQ(none.FontSize(), 8);
  EXPECT_EQ(none.FontName(), "Tahoma");
}

// The cases cover these rules: non-numeric Charset and FontSize fall back to 0 and 8; an empty
// FontName stays empty instead of becoming Tahoma; blanks around "=" and the letter case of keys
// are ignored; negative sizes pass; a Charset too large for int gives 0.
TEST_F(LanguageTest, FontSettings) {
  struct Case {
    std::vector<std::string> items;
    int charset;
    int fontSize;
    const char* fontName;
  } cases[] = {
      {{"Charset=204", "FontSize=10", "FontName=Arial"}, 204, 10, "Arial"},
      {{"Charset=abc", "FontSize=x9", "FontName="}, 0, 8, ""},
      {{"charset = 161", "FONTSIZE=-3"}, 161, -3, "Tahoma"},
      {{"Charset=99999999999", "FontSize= 12"}, 0, 12, "Tahoma"},
  };
  for (auto& c : cases) {
    // The choice would otherwise stick to the first case's block for every later case.
    ResetChosenLanguageSection();
    TGFileInfo info = WithBlock(Block({Section("English", c.items)}));
    EXPECT_EQ(info.Charset(), c.charset);
    EXPECT_EQ(info.FontSize(), c.fontSize);
    EXPECT_EQ(info.FontName(), c.fontName);
  }
}

// Each key in the default table is listed once, with non-empty text that DefaultLanguageText
// returns unchanged. "s9" has no default, and key lookup ignores letter case.
TEST(DefaultLanguageTexts, EveryKeyOnceWithoutS9) {
  std::set<std::string> keys;
  for (const auto& [key, text] : DefaultLanguageTexts()) {
    EXPECT_TRUE(keys.insert(key).second) << key;
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_EQ(DefaultLanguageText(key), text);
  }
  std::set<std::string> expected = {"Charset", "FontSize", "FontName", "s0", "s1", "s2", "s3",
                                    "s4", "s5", "s6", "s7", "s8", "s10", "s11", "s12",
                                    "BtnText", "Attention", "Confirm", "Error"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(DefaultLanguageText("s9"), "");
  EXPECT_EQ(DefaultLanguageText("BTNTEXT"), "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
}

}  // namespace
