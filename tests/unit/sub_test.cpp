/*
 * Checks SUB's delimited lists: the first character is the delimiter, the list must end with it,
 * and a NUL ends the list early. Reading functions count, index, search and look up name=value
 * items. Builders return a new list. When an item holds the delimiter in use, they switch to the
 * first candidate in kAllCandidates that no item holds, and they return an empty string when no
 * candidate is free.
 */
#include "util/sub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Every candidate delimiter, so that a list of these items cannot be written.
const std::string kAllCandidates = "|*~^!@#$&\xFF";

struct CountCase {
  std::string list;
  int count;
};

// A list that does not end in its delimiter counts zero ("|a|b" gives 0, "|a|b|" gives 2), and a
// NUL cuts the text first, so "|a|", NUL, "b|" counts 1.
TEST(SubCount, CountsClosedItemsUpToNul) {
  const CountCase cases[] = {
      {"", 0},        {"|", 0},          {"||", 1},         {"|a|b", 0},
      {"|a|b|", 2},   {"~x~y~", 2},      {"|a||c|", 3},     {"a|b|a", 1},
      {"|a\0|b|"s, 0}, {"|a|\0b|"s, 1},   {"\0"s, 0},        {"|a|b|c", 0},
  };
  for (const CountCase& c : cases) EXPECT_EQ(SUB::Count(c.list), c.count) << c.list;
}

struct ItemCase {
  std::string list;
  int index;
  std::string def;
  std::string expected;
};

// An empty item reads as the default, and index -1 reads the last item while -2 gives the default.
// In "|a|b" only the closed "a" can be read, and items keep their blanks and any '='.
TEST(SubItem, ReadsItemsOrDefault) {
  const ItemCase cases[] = {
      {"|a||c|", 0, "x", "a"},    {"|a||c|", 1, "x", "x"},  {"|a||c|", -1, "x", "c"},
      {"|a||c|", 2, "", "c"},     {"|a||c|", 5, "x", "x"},  {"|a||c|", -2, "x", "x"},
      {"~x~y~", 1, "", "y"},      {"|a|b", 0, "", "a"},     {"|a|b", 1, "d", "d"},
      {"|a|b", -1, "d", "d"},     {"", 0, "d", "d"},        {"|", 0, "d", "d"},
      {"\0"s, 0, "d", "d"},       {"|a\0|b|"s, 0, "d", "d"}, {"|a|\0b|"s, 1, "d", "d"},
      {"| x |", 0, "", " x "},    {"|a=1|", 0, "", "a=1"},
  };
  for (const ItemCase& c : cases) {
    EXPECT_EQ(SUB::Item(c.list, c.index, c.def), c.expected) << c.list << " @" << c.index;
  }
}

// Items are trimmed before parsing (" -7 " gives -7). Non-numbers, empty items, missing indexes
// and 9223372036854775808, one past INT64_MAX, all give the default.
TEST(SubItem, Int64ItemsFallBackOnMalformedText) {
  const std::string list = "|42| -7 |x|9223372036854775807|9223372036854775808||";
  EXPECT_EQ(SUB::ItemInt64(list, 0, -1), 42);
  EXPECT_EQ(SUB::ItemInt64(list, 1, -1), -7);
  EXPECT_EQ(SUB::ItemInt64(list, 2, -1), -1);
  EXPECT_EQ(SUB::ItemInt64(list, 3, -1), INT64_MAX);
  EXPECT_EQ(SUB::ItemInt64(list, 4, -1), -1);
  EXPECT_EQ(SUB::ItemInt64(list, 5, -1), -1);
  EXPECT_EQ(SUB::ItemInt64(list, 9, 5), 5);
}

struct IndexOfCase {
  std::string list;
  std::string text;
  bool prefix;
  int expected;
};

// IndexOf ignores letter case and trims blanks around the list and the text; with prefix set it
// takes the first item that starts with the text. Empty text or no match gives the caller's value,
// -9 here.
TEST(SubIndexOf, FindsItemIndexIgnoringCase) {
  const IndexOfCase cases[] = {
      {"|ONE|TWO|", "two", false, 1},  {"|ONE|TWO|", "tw", true, 1},
      {"|ONE|TWO|", "one", false, 0},  {"|ONE|TWO|", "tw", false, -9},
      {"|ONE|TWO|", "six", false, -9}, {"|ONE|TWO|", "", false, -9},
      {"", "one", false, -9},          {"  |a|b|c|  ", "C", false, 2},
      {"|a|b|c|", " b ", false, 1},    {"~a~b~", "b", false, 1},
      {"|a||c|", "c", false, 2},       {"|ab|a|", "a", false, 1},
      {"|ab|a|", "a", true, 0},
  };
  for (const IndexOfCase& c : cases) {
    EXPECT_EQ(SUB::IndexOf(c.list, c.text, -9, c.prefix), c.expected)
        << c.list << " / " << c.text << " prefix=" << c.prefix;
  }
}

struct ContainsCase {
  std::string list;
  std::string text;
  bool ignoreCase;
  bool trim;
  bool expected;
};

// Only whole items match; trim strips blanks from both the list and the text, and empty or blank
// text never matches.
TEST(SubContains, MatchesWholeItems) {
  const ContainsCase cases[] = {
      {"|a|B|", "b", true, false, true},    {"|a|B|", "b", false, false, false},
      {"|a|B|", "B", false, false, true},   {"|ab|", "a", true, false, false},
      {"|a|b|", " a ", true, true, true},   {"|a|b|", " a ", true, false, false},
      {" |a|b| ", "b", true, true, true},   {"|a|", "  ", true, true, false},
      {"", "a", true, false, false},        {"|a|b|", "", true, false, false},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(SUB::Contains(c.list, c.text, c.ignoreCase, c.trim), c.expected)
        << c.list << " / " << c.text;
  }
}

struct ValueCase {
  std::string list;
  std::string name;
  std::string def;
  std::string emptyDefault;
  bool squeezeAll;
  bool ignoreCase;
  std::string expected;
};

// Value drops blanks before '=' in each item's name and returns everything after the first '=' up
// to the delimiter, ignoring a trailing '=' on the name. With squeezeAll off, only the first run
// of blanks in the list is dropped, so "B =2" no longer matches.
TEST(SubValue, ReadsValuesByName) {
  const ValueCase cases[] = {
      {"|LANG  = 09|X=1|", "lang", "d", "", true, true, " 09"},
      {"|LANG  = 09|X=1|", "x", "d", "", true, true, "1"},
      {"|LANG  = 09|X=1|", "LANG=", "d", "", true, true, " 09"},
      {"|LANG  = 09|X=1|", "lang", "d", "", true, false, "d"},
      {"|LANG  = 09|X=1|", "missing", "d", "", true, true, "d"},
      {"|X=|", "x", "d", "e", true, true, "e"},
      {"|X=|", "x", "d", "", true, true, ""},
      {"|A =1|B =2|", "b", "d", "", true, true, "2"},     // every run is squeezed
      {"|A =1|B =2|", "b", "d", "", false, true, "d"},    // only the first run is
      {"|A =1|B =2|", "a", "d", "", false, true, "1"},
      {"|A=x=y|", "a", "d", "", true, true, "x=y"},       // value runs to the delimiter
      {"|A=1", "a", "d", "", true, true, "d"},            // not a closed list
      {"||", "", "d", "", true, true, "d"},               // too short
      {"|==v|", "=", "d", "", true, true, "v"},           // a name "=" still gets its "="
      {"|AB=1|B=2|", "b", "d", "", true, true, "2"},      // names match whole, not inside
      {"~k=v~", "K", "d", "", true, true, "v"},
      {"|A=1|\0|B=2|"s, "b", "d", "", true, true, "d"},    // a NUL ends the list
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(SUB::Value(c.list, c.name, c.def, c.emptyDefault, c.squeezeAll, c.ignoreCase),
              c.expected)
        << c.list << " / " << c.name;
  }
}

// An item without '=' gives both an empty name and an empty value, and the flag trims blanks
// around both parts. Results take the first free delimiter, and a list with no items gives an
// empty string.
TEST(SubNamesValues, SplitsEachItemAtTheFirstEquals) {
  EXPECT_EQ(SUB::Names("|a=1|b = 2|c|", false), "|a|b ||");
  EXPECT_EQ(SUB::Values("|a=1|b = 2|c|", false), "|1| 2||");
  EXPECT_EQ(SUB::Names("|a=1|b = 2|c|", true), "|a|b||");
  EXPECT_EQ(SUB::Values("|a=1|b = 2|c|", true), "|1|2||");
  EXPECT_EQ(SUB::Values("~k=x|y=z~", false), "*x|y=z*");
  EXPECT_EQ(SUB::Names("|", false), "");
  EXPECT_EQ(SUB::Split("|a=1|b=2|"), std::make_pair("|a|b|"s, "|1|2|"s));
}

struct ZipCase {
  std::string names;
  std::string values;
  bool dropTrailingEmpty;
  std::string expected;
};

// Pairs are made by position, with the shorter list padded by empty items, so a missing value
// gives "b=" and a missing name gives "=2". dropTrailingEmpty removes only a final pair that is
// empty on both sides.
TEST(SubZip, PairsNamesWithValues) {
  const ZipCase cases[] = {
      {"|a|b|", "|1|", false, "|a=1|b=|"},   {"|a|", "|1|2|", false, "|a=1|=2|"},
      {"|a|b||", "|1|", false, "|a=1|b=|=|"}, {"|a|b||", "|1|", true, "|a=1|b=|"},
      {"|a|", "|x|y|", false, "|a=x|=y|"},   {"", "", false, ""},
      {"|a|", "|x*y|", false, "|a=x*y|"},    {"|a|", "~x|y~", false, "*a=x|y*"},
  };
  for (const ZipCase& c : cases) {
    EXPECT_EQ(SUB::Zip(c.names, c.values, c.dropTrailingEmpty), c.expected)
        << c.names << " + " << c.values;
  }
}

struct EditCase {
  std::string list;
  int index;
  std::string expected;
};

// An emptied list keeps its lone delimiter, which counts zero items; indexes out of range,
// negative ones included, and unclosed or empty lists come back unchanged.
TEST(SubDelete, RemovesOneItemAndKeepsTheDelimiter) {
  const EditCase cases[] = {
      {"|a|", 0, "|"},          {"|a|b|c|", 1, "|a|c|"}, {"|a|b|c|", 2, "|a|b|"},
      {"|a|b|c|", 3, "|a|b|c|"}, {"|a|b|c|", -1, "|a|b|c|"}, {"~a~b~", 0, "~b~"},
      {"|a|b", 0, "|a|b"},      {"", 0, ""},
  };
  for (const EditCase& c : cases) EXPECT_EQ(SUB::Delete(c.list, c.index), c.expected) << c.list;
  EXPECT_EQ(SUB::Count(SUB::Delete("|a|", 0)), 0);
}

struct SetItemCase {
  std::string list;
  int index;
  std::string text;
  std::string expected;
};

// SetItem pads with empty items up to the index and starts an empty list with '|'. A text holding
// the list's delimiter switches to the first free candidate, so "~a~" given "x~y" becomes "|x~y|".
TEST(SubSetItem, ReplacesOrGrowsTheList) {
  const SetItemCase cases[] = {
      {"|a|", 2, "z", "|a||z|"},         {"|a|b|", 0, "x|y", "*x|y*b*"},
      {"|a|b|", 1, "z", "|a|z|"},        {"", 0, "z", "|z|"},
      {"", 1, "z", "||z|"},              {"~a~", 0, "x|y", "~x|y~"},
      {"~a~", 0, "x~y", "|x~y|"},        {"|a|b|", -1, "z", "|a|b|"},
      {"|a|b|", 0, "", "||b|"},
  };
  for (const SetItemCase& c : cases) {
    EXPECT_EQ(SUB::SetItem(c.list, c.index, c.text), c.expected) << c.list << " @" << c.index;
  }
}

struct FromArrayCase {
  std::vector<std::string> texts;
  bool unique;
  std::string expected;
};

// The delimiter is the first candidate that no text contains. No texts give an empty string, and
// unique drops empty texts and repeats that differ only in case or surrounding blanks.
TEST(SubFromArray, ChoosesTheFirstFreeDelimiter) {
  const FromArrayCase cases[] = {
      {{"a", "b"}, false, "|a|b|"},
      {{"a|b", "c"}, false, "*a|b*c*"},
      {{"|", "*", "~"}, false, "^|^*^~^"},
      {{"|*~^!@#$", "x"}, false, "&|*~^!@#$&x&"},
      {{"|*~^!@#$&", "x"}, false, "\xFF|*~^!@#$&\xFFx\xFF"},
      {{}, false, ""},
      {{""}, false, "||"},
      {{"", ""}, false, "|||"},
      {{"a", "A", " a", "", "b"}, true, "|a|b|"},
  };
  for (const FromArrayCase& c : cases) {
    EXPECT_EQ(SUB::FromArray(c.texts, c.unique), c.expected) << c.expected;
  }
}

struct AddCase {
  std::string list;
  std::vector<std::string> texts;
  bool unique;
  std::string expected;
};

// The list's own delimiter is kept unless a new text holds it, and the replacement must be free in
// the old items too, so "|a*|" plus "b|c" passes over '*' and takes '~'.
TEST(SubAdd, AppendsKeepingOrChangingTheDelimiter) {
  const AddCase cases[] = {
      {"|a|", {"b", "c"}, false, "|a|b|c|"},
      {"~a~", {"b|c"}, false, "~a~b|c~"},
      {"|a|", {"b|c"}, false, "*a*b|c*"},
      {"", {"a", "b"}, false, "|a|b|"},
      {"|a|", {}, false, "|a|"},
      {"|a|", {"A", "b"}, true, "|a|b|"},
      {"|a*|", {"b|c"}, false, "~a*~b|c~"},
  };
  for (const AddCase& c : cases) {
    EXPECT_EQ(SUB::Add(c.list, c.texts, c.unique), c.expected) << c.list;
  }
}

// Empty items keep their places, and a lone delimiter or an empty string comes back unchanged.
TEST(SubReverse, ReversesItemOrder) {
  EXPECT_EQ(SUB::Reverse("|a|b|c|"), "|c|b|a|");
  EXPECT_EQ(SUB::Reverse("~a~~c~"), "~c~~a~");
  EXPECT_EQ(SUB::Reverse("|"), "|");
  EXPECT_EQ(SUB::Reverse(""), "");
}

struct DistinctCase {
  std::string list;
  std::string repeatAllowed;
  std::string expected;
};

// The first of items equal apart from case and surrounding blanks is kept, empty items are
// dropped, and items named in repeatAllowed may repeat; a list left with no items becomes empty.
TEST(SubDistinct, DropsEmptyAndRepeatedItems) {
  const DistinctCase cases[] = {
      {"|a|A| a||b|", "", "|a|b|"},
      {"~a~A~b~", "", "~a~b~"},
      {"|a|a|b|b|", "|b|", "|a|b|b|"},
      {"|||", "", ""},
      {"", "", ""},
      {"|a |a|", "", "|a |"},
      // An item holding the delimiter of the items kept so far is not a repeat of them.
      {"~x|~a~b~a*b~", "", "~x|~a~b~a*b~"},
  };
  for (const DistinctCase& c : cases) {
    EXPECT_EQ(SUB::Distinct(c.list, c.repeatAllowed), c.expected) << c.list;
  }
}

struct TrimEmptyCase {
  std::string list;
  bool trailing;
  bool leading;
  std::string expected;
};

// A list left with no items becomes empty, an unclosed list is unchanged, and a NUL ends the list
// before trimming.
TEST(SubTrimEmpty, RemovesEmptyItemsAtTheEnds) {
  const TrimEmptyCase cases[] = {
      {"|||a||b|||", true, false, "|||a||b|"}, {"|||a||b|||", false, true, "|a||b|||"},
      {"|||a||b|||", true, true, "|a||b|"},    {"||||", true, false, ""},
      {"||||", false, true, ""},               {"|a|", true, true, "|a|"},
      {"|a|b|", false, false, "|a|b|"},        {"|a||b", true, true, "|a||b"},
      {"|", true, true, ""},                   {"|a||\0x|"s, true, false, "|a|"},
      // A long run of empty items is trimmed in one pass, not item by item.
      {"|a" + std::string(200000, '|'), true, false, "|a|"},
      {std::string(200000, '|') + "a|", false, true, "|a|"},
  };
  for (const TrimEmptyCase& c : cases) {
    EXPECT_EQ(SUB::TrimEmpty(c.list, c.trailing, c.leading), c.expected) << c.list;
  }
}

struct NormalizeCase {
  std::string text;
  bool wrap;
  std::string expected;
};

// The first character is taken as the delimiter, whatever it is, and replaced by the first free
// candidate; with wrap set, the whole text is one item instead. A lone delimiter gives an empty
// string.
TEST(SubNormalize, ReplacesTheDelimiterWithTheFirstFreeCandidate) {
  const NormalizeCase cases[] = {
      {"", false, ""},
      {"\0a\0b\0"s, false, "|a|b|"},
      {"~a~b~", false, "|a|b|"},
      {"|a|b|", false, "|a|b|"},
      {"xaxbx", false, "|a|b|"},
      {"\0a|b\0"s, false, "*a|b*"},
      {"\0"s, false, ""},
      {"a|b", true, "*a|b*"},
      {"ab", true, "|ab|"},
      {"", true, ""},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(SUB::Normalize(c.text, c.wrap), c.expected) << c.expected;
  }
}

TEST(SubChangeDelimiter, ReplacesEveryDelimiter) {
  EXPECT_EQ(SUB::ChangeDelimiter("|a|b|", '~'), "~a~b~");
  EXPECT_EQ(SUB::ChangeDelimiter("~a|b~", '*'), "*a|b*");
  EXPECT_EQ(SUB::ChangeDelimiter("", '*'), "");
}

// FreeDelimiter returns NUL when every candidate is used, and each builder that would need a new
// delimiter then returns an empty string.
TEST(SubNoFreeDelimiter, BuildersReportItWithAnEmptyResult) {
  EXPECT_EQ(SUB::FreeDelimiter(kAllCandidates), '\0');
  EXPECT_EQ(SUB::FreeDelimiter("|*~"), '^');
  EXPECT_EQ(SUB::FreeDelimiter(""), '|');
  EXPECT_EQ(SUB::Normalize("\0"s + kAllCandidates + "\0"s), "");
  EXPECT_EQ(SUB::Normalize(kAllCandidates, true), "");
  EXPECT_EQ(SUB::FromArray({"a", kAllCandidates}), "");
  EXPECT_EQ(SUB::FromArray({"|*~^!", "@#$&\xFF"}), "");
  EXPECT_EQ(SUB::SetItem("|a|", 0, kAllCandidates), "");
  EXPECT_EQ(SUB::Add("|a|", {kAllCandidates}), "");
  EXPECT_EQ(SUB::Zip("/a/", "/" + kAllCandidates + "/", false), "");
  EXPECT_EQ(SUB::Values("/k=" + kAllCandidates + "/", false), "");
  // One candidate fewer and the list can still be written.
  EXPECT_EQ(SUB::FromArray({"a", kAllCandidates.substr(0, 9)}),
            "\xFF" "a\xFF" + kAllCandidates.substr(0, 9) + "\xFF");
}

// Items holding delimiters, blanks and '=' read back as given; the empty item reads as the
// default, as Item gives for any empty item.
TEST(SubRoundTrip, BuiltListsReadBackTheirItems) {
  const std::vector<std::string> texts = {"a|b", "", "c*d~e", " f ", "g=h"};
  const std::string list = SUB::FromArray(texts);
  ASSERT_EQ(SUB::Count(list), static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(SUB::Item(list, static_cast<int>(i), "<none>"),
              texts[i].empty() ? "<none>" : texts[i]);
  }
}

}  // namespace
