/*
 * Checks IniTextWith, which writes values into one section of INI text and returns the new text in
 * out. It changes only the first section of that name and the first line of each key. Missing keys
 * go after the section's last non-blank line, and a missing section goes at the end. Names and
 * values the reader could not find again are refused, leaving out untouched. The second test reads
 * each result back with TIniText.
 */
#include "util/ini_edit.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "util/ini_text.h"

namespace {

struct EditCase {
  const char* name;
  const char* text;
  std::vector<TIniValue> values;
  const char* expected;
};

// The rest of the file is kept byte for byte: comments, other sections, blank lines, line ends.
TEST(IniEdit, SetsKeysWhereTheReaderFindsThem) {
  // Values go in the order given. A key already present keeps its place and line end, and the
  // added lines shown here end in CR LF.
  const EditCase cases[] = {
      {"replaced in place, its LF kept", "[S]\nA=1\nB=2\n", {{"A", "9"}}, "[S]\nA=9\nB=2\n"},
      {"key and section ignore case, blanks around them",
       "  [ s ]  \r\n  a  =  1 \r\nB=2\r\n", {{"A", "9"}}, "  [ s ]  \r\nA=9\r\nB=2\r\n"},
      {"missing key after the last line, before blank lines",
       "[S]\r\nA=1\r\n\r\n[T]\r\nA=1\r\n", {{"New", "x"}},
       "[S]\r\nA=1\r\nNew=x\r\n\r\n[T]\r\nA=1\r\n"},
      {"missing section at the end", "[T]\r\nA=1\r\n", {{"A", "9"}}, "[T]\r\nA=1\r\n[S]\r\nA=9\r\n"},
      {"a last line without its end gets one", "[T]\r\nA=1", {{"A", "9"}},
       "[T]\r\nA=1\r\n[S]\r\nA=9\r\n"},
      {"a header that ends the text", "[S]", {{"A", "9"}}, "[S]\r\nA=9\r\n"},
      {"a replaced last line stays without its end", "[S]\nA=1", {{"A", "9"}}, "[S]\nA=9"},
      {"an empty text", "", {{"A", "9"}, {"B", ""}}, "[S]\r\nA=9\r\nB=\r\n"},
      {"only the first section of the name", "[S]\r\nA=1\r\n[S]\r\nA=2\r\n", {{"A", "9"}, {"C", "3"}},
       "[S]\r\nA=9\r\nC=3\r\n[S]\r\nA=2\r\n"},
      {"only the first line of the key", "[S]\r\nA=1\r\nA=2\r\n", {{"A", "9"}},
       "[S]\r\nA=9\r\nA=2\r\n"},
      {"a commented key is no key", "[S]\r\n;A=1\r\n", {{"A", "9"}}, "[S]\r\n;A=1\r\nA=9\r\n"},
      {"keys before any section are no keys", "A=1\r\n", {{"A", "9"}},
       "A=1\r\n[S]\r\nA=9\r\n"},
      {"a key of another section is left", "[T]\r\nA=1\r\n[S]\r\n", {{"A", "9"}},
       "[T]\r\nA=1\r\n[S]\r\nA=9\r\n"},
      {"two keys: one replaced, one added", "[S]\r\nB=2\r\n[T]\r\n", {{"A", "1"}, {"B", "3"}},
       "[S]\r\nB=3\r\nA=1\r\n[T]\r\n"},
      {"a longer name that starts alike is another section", "[SS]\r\nA=1\r\n", {{"A", "9"}},
       "[SS]\r\nA=1\r\n[S]\r\nA=9\r\n"},
  };
  for (const EditCase& c : cases) {
    std::string out = "untouched";
    // out starts non-empty, so the exact match shows the result replaces it rather than being
    // appended.
    ASSERT_TRUE(IniTextWith(c.text, "S", c.values, out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Whatever the text held, the reader then finds every value written and every other key as
// it was.
TEST(IniEdit, TheReaderFindsWhatWasWritten) {
  const char* texts[] = {
      "",
      "[OriginalSetup]\r\nVersionOriginal=100\r\nStamp=1\r\n[MsgBox]\r\nFontSize=11\r\n",
      "[MsgBox]\nFontSize=11\n\n\n[originalsetup]\nstamp = 1\n; VersionOriginal=5\n",
      "junk without a section\r\n[MsgBox]\r\nFontSize=11",
  };
  // The date-like value holds blanks and colons, which must come back from the reader as written.
  const std::vector<TIniValue> values = {{"VersionOriginal", "101"}, {"Stamp", "-7"},
                                         {"__ReAskSecondsLast", "01-JAN-2021 00:00:00"}};
  for (const char* text : texts) {
    std::string out;
    ASSERT_TRUE(IniTextWith(text, "OriginalSetup", values, out)) << text;
    const TIniText before(text), after(out);
    for (const TIniValue& v : values)
      EXPECT_EQ(after.Read("OriginalSetup", std::string(v.key).c_str(), "<missing>"), v.value)
          << text;
    EXPECT_EQ(after.Read("MsgBox", "FontSize", "<missing>"),
              before.Read("MsgBox", "FontSize", "<missing>"))
        << text;
  }
}

TEST(IniEdit, RefusesNamesAndValuesThatWouldNotReadBack) {
  struct Case {
    const char* section;
    TIniValue value;
  };
  // Refused here: an empty section, blanks at a name's ends, a bracket closing the section and an
  // equals sign in a key. So are a key starting like a comment or header and a line break in any
  // part.
  const Case cases[] = {
      {"", {"A", "1"}},           {" S", {"A", "1"}},       {"S]", {"A", "1"}},
      {"S\r\nA=2", {"A", "1"}},   {"S", {"", "1"}},         {"S", {"A ", "1"}},
      {"S", {"\tA", "1"}},        {"S", {"A=B", "1"}},      {"S", {";A", "1"}},
      {"S", {"[A", "1"}},         {"S", {"A", "1\r\nB=2"}}, {"S", {"A", "1\n[T]"}},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_FALSE(IniTextWith("[S]\r\nA=0\r\n", c.section, std::span(&c.value, 1), out))
        << c.section << "/" << c.value.key << "/" << c.value.value;
    // A refusal must leave out as it was.
    EXPECT_EQ(out, "untouched");
  }
  // One value over IniValuesLimit is refused and exactly the limit is taken, even though every key
  // is the same.
  const std::vector<TIniValue> tooMany(IniValuesLimit + 1, TIniValue{"A", "1"});
  std::string out = "untouched";
  EXPECT_FALSE(IniTextWith("", "S", tooMany, out));
  EXPECT_TRUE(IniTextWith("", "S", std::span(tooMany).first(IniValuesLimit), out));
}

}  // namespace
