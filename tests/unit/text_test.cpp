/*
 * Checks the text helpers against fixed inputs: trimming, case changes and case-blind search,
 * strict signed decimal parsing, day-count dates turned into fixed-form texts, version
 * normalising, the reversible Scramble format in raw and hex form, and path splitting. Most tests
 * run a table of cases through one function and print the input on failure, so a broken row names
 * itself. The path tests pass a lead-byte table, built by LeadBytesForCodePage or
 * LeadBytesFromRanges, to WithBackslash, ExtractFileName and ExtractFileDir, so the second byte of
 * a double-byte character is not taken for a separator.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// One second as a fraction of a day: the dates below are day counts whose fraction is the time of
// day, so 12:34:56 is 45296 times this.
constexpr double kSecond = 1.0 / 86400.0;

TEST(TextBasics, TrimCaseAndSearch) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  // The "s" suffix keeps the embedded zero bytes, which a plain literal would end at; the result
  // shows NUL is trimmed like a blank.
  EXPECT_EQ(Trim("\0x\0"s), "x");
  EXPECT_EQ(Trim("\xE9 "), "\xE9");  // bytes above 127 are text, not blanks
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(UpperCase("abz\xE9_AZ"), "ABZ\xE9_AZ");
  EXPECT_EQ(LowerCase("ABZ\xC9_az"), "abz\xC9_az");
  EXPECT_TRUE(SameText("Setup.EXE", "setup.exe"));
  EXPECT_FALSE(SameText("setup", "setup "));
  // FindText gives a byte offset without regard to case; the third argument is where the search
  // starts, so from 2 the "bc" at 1 is skipped and "BC" at 4 is found.
  EXPECT_EQ(FindText("abcABC", "bc"), 1u);
  EXPECT_EQ(FindText("abcABC", "bc", 2), 4u);
  EXPECT_EQ(FindText("abc", "abcd"), std::string::npos);
  // An empty needle matches at the start position only while that position is within the text or
  // at its end: 3 for a three-byte text, npos for 9.
  EXPECT_EQ(FindText("abc", "", 9), std::string::npos);
  EXPECT_EQ(FindText("abc", "", 3), 3u);
  EXPECT_EQ(FindText("setup.EXE.exe", ".exe"), 5u);  // first character without case
  EXPECT_EQ(FindText("aXbxC", "xc"), 3u);             // either case of the first letter
  EXPECT_EQ(FindText("abB", "B", 2), 2u);              // a match in the last place
  // Zero bytes compare like any other byte: from offset 2 the "\0b" at 1 lies behind the start, so
  // the case-blind match is the "\0B" at 3.
  EXPECT_EQ(FindText("a\0b\0B"s, "\0b"s, 2), 3u);
  // Eight partial matches come before the real one, so a search that skipped ahead after a failed
  // compare would miss offset 8.
  EXPECT_EQ(FindText("xxxxxxxxxy", "xy"), 8u);
  EXPECT_TRUE(ContainsText("Hello World", "WORLD"));
  // StartsWith compares case exactly, while StartsWithText below ignores case.
  EXPECT_TRUE(StartsWith("X_agent.exe", "X_"));
  EXPECT_FALSE(StartsWith("x_agent.exe", "X_"));
  EXPECT_TRUE(EndsWithText("setup.EXE", ".exe"));
  // The text must be at least as long as the suffix; "exe" is one byte short of ".exe".
  EXPECT_FALSE(EndsWithText("exe", ".exe"));
  EXPECT_TRUE(StartsWithText("<b>bold", "<B>"));
  EXPECT_FALSE(StartsWithText("<B", "<B>"));
}

TEST(TextBasics, Replace) {
  EXPECT_EQ(ReplaceAll("a<P>b<P>", "<P>", "\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // replacements are not searched again
  // An empty pattern leaves the text as it is instead of inserting at every position.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  // ReplaceAllText finds the pattern in any case, so both "<size>" and "<SIZE>" match "<Size>".
  EXPECT_EQ(ReplaceAllText("<size> and <SIZE>", "<Size>", "5"), "5 and 5");
}

struct IntCase {
  std::string text;
  // Empty where ParseInt64 must refuse the text.
  std::optional<int64_t> expected;
};

TEST(TextNumbers, ParseInt64AcceptsOnlySignedDecimal) {
  // Only blanks around an optional sign and decimal digits are accepted; hex prefixes, inner
  // blanks, a second sign and fractions give no value. Both ends of the int64_t range parse, and
  // one past either end is refused.
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"  -17 ", -17},
      {"+5", 5},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"$1F", std::nullopt},
      {"0x1F", std::nullopt},
      {"--1", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const IntCase& c : cases) EXPECT_EQ(ParseInt64(c.text), c.expected) << c.text;
  // StrToInt64Def returns its default when the text does not parse.
  EXPECT_EQ(StrToInt64Def("x", -3), -3);
  EXPECT_EQ(StrToInt64Def("7", -3), 7);
  // The minimum has no positive int64_t counterpart, so IntToStr must not negate it to print the
  // digits.
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(BoolText(true), "TRUE");
  EXPECT_EQ(BoolText(false), "FALSE");
}

struct DateCase {
  double date;
  std::string dateText;
  std::string shortStamp;  // LogTimestamp with the default separators
  std::string longStamp;
};

TEST(TextDates, FixedDates) {
  const double noonish = (12 * 3600 + 34 * 60 + 56) * kSecond;
  // Day 0 is 30-DEC-1899, so day 2 is 1 January 1900 and day 61 is 1 March 1900, with no 29
  // February in 1900. The short stamp shows the year modulo 100, so 1899 and 9999 both print 99
  // and 29279 prints 79.
  const DateCase cases[] = {
      {0, "30-DEC-1899", "30/12/99 00:00:00", "30/12/1899 00:00:00"},
      {2, "01-JAN-1900", "01/01/00 00:00:00", "01/01/1900 00:00:00"},
      {61, "01-MAR-1900", "01/03/00 00:00:00", "01/03/1900 00:00:00"},
      {36526.5, "01-JAN-2000", "01/01/00 12:00:00", "01/01/2000 12:00:00"},
      {45351 + noonish, "29-FEB-2024", "29/02/24 12:34:56", "29/02/2024 12:34:56"},
      {46088.75, "07-MAR-2026", "07/03/26 18:00:00", "07/03/2026 18:00:00"},
      {2958465 + 86399 * kSecond, "31-DEC-9999", "31/12/99 23:59:59", "31/12/9999 23:59:59"},
      // A fraction a hair below midnight rounds to the next day, not to 24:00:00.
      {45000 + 86399.9996 * kSecond, "16-MAR-2023", "16/03/23 00:00:00", "16/03/2023 00:00:00"},
      // Out-of-range dates are held to 0 and 10000000 days.
      {-5, "30-DEC-1899", "30/12/99 00:00:00", "30/12/1899 00:00:00"},
      {std::nan(""), "30-DEC-1899", "30/12/99 00:00:00", "30/12/1899 00:00:00"},
      {2e7, "24-JAN-29279", "24/01/79 00:00:00", "24/01/29279 00:00:00"},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(DateText(c.date), c.dateText) << c.date;
    EXPECT_EQ(LogTimestamp(false, c.date), c.shortStamp) << c.date;
    EXPECT_EQ(LogTimestamp(true, c.date), c.longStamp) << c.date;
  }
}

TEST(TextDates, SeparatorsArePassedIn) {
  const double date = 46088 + (9 * 3600 + 5 * 60 + 7) * kSecond;
  // DateTimeText puts its first argument between date and time unchanged, so a multi-character
  // separator works.
  EXPECT_EQ(DateTimeText(" ", date), "07-MAR-2026 09:05:07");
  EXPECT_EQ(DateTimeText(" - ", date), "07-MAR-2026 - 09:05:07");
  // After the long-year flag LogTimestamp takes the date separator first and the time separator
  // second.
  EXPECT_EQ(LogTimestamp(false, date, '.', '-'), "07.03.26 09-05-07");
  EXPECT_EQ(LogTimestamp(true, date, '-', '.'), "07-03-2026 09.05.07");
}

TEST(TextDates, MinusOneMeansNow) {
  // The C library's local time is the reference; the day may turn between two readings.
  const std::time_t t = std::time(nullptr);
  const std::tm local = *std::localtime(&t);
  const double now = NowDate();
  // Seconds since local midnight in the NowDate reading, taken from the fraction of the day count.
  const double secondsOfDay = (now - std::floor(now)) * 86400.0;
  const int localSeconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  const double gap = std::fabs(secondsOfDay - localSeconds);
  // The gap is measured both ways round the clock, so readings on either side of midnight, such as
  // 86399 and 0, count as one second apart.
  EXPECT_LE(std::min(gap, 86400.0 - gap), 2.0);
  const std::string before = DateText(NowDate());
  const std::string viaMinusOne = DateText(-1);
  const std::string after = DateText(NowDate());
  // DateText(-1) is read between two NowDate calls, so it must equal one of them even if the day
  // turns during the test.
  EXPECT_TRUE(viaMinusOne == before || viaMinusOne == after) << viaMinusOne;
  // The year follows "DD-MON-", which is seven bytes long.
  EXPECT_EQ(viaMinusOne.substr(7), std::to_string(local.tm_year + 1900));
}

struct VersionCase {
  std::string text;
  // Each number is padded with leading zeros to at least this many digits.
  int minDigits;
  // How many numbers the result holds: missing ones become 0 and extra ones are dropped.
  int parts;
  std::string expected;
};

TEST(TextVersion, NormalizeVersion) {
  // Numbers are split at any non-digit run, an empty part between dots is 0, a number too large to
  // read turns to 0, and a count of zero gives an empty text.
  const VersionCase cases[] = {
      {"7.1", 1, 4, "7.1.0.0"},
      {"1, 2, 3, 4", 2, 3, "01.02.03"},
      {"10.0.19041.1", 1, 4, "10.0.19041.1"},
      {"10.0.19041.1", 3, 2, "010.000"},
      {"v2.5 beta", 1, 3, "2.5.0"},
      {"1..3", 1, 3, "1.0.3"},
      {"", 1, 2, "0.0"},
      {"99999999999999999999.4", 1, 2, "0.4"},
      {"123", 2, 1, "123"},
      {"1.2.3", 1, 0, ""},
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(NormalizeVersion(c.text, c.minDigits, c.parts), c.expected) << c.text;
  }
}

// True for an even-length text of digits and capital A to F only, the shape Scramble gives in hex
// form.
bool IsUpperHex(const std::string& s) {
  return s.size() % 2 == 0 &&
         s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(TextScramble, RoundTrips) {
  std::string binary;
  // Byte values from stepping by 7, so the round trip covers high bytes and zeros in a 600-byte
  // text.
  for (int i = 0; i < 600; ++i) binary.push_back(static_cast<char>(i * 7));
  const std::vector<std::string> texts = {"a", "Hello, World", "http://127.0.0.1/x?y=1",
                                          "\0\xFF"s, "Scrambled", binary};
  for (const std::string& text : texts) {
    const std::string plain = Scramble(text, true, false);
    // The raw form is the 12-byte marker, one printable key byte between '!' and 'z', then one
    // byte per input byte, hence input size plus 13.
    ASSERT_EQ(plain.substr(0, 12), "Scrambled=01");
    EXPECT_GE(plain[12], '!');
    EXPECT_LE(plain[12], 'z');
    EXPECT_EQ(plain.size(), text.size() + 13);
    EXPECT_EQ(Scramble(plain, false, false), text);

    const std::string hex = Scramble(text, true, true);
    EXPECT_TRUE(IsUpperHex(hex)) << hex;
    EXPECT_EQ(Scramble(hex, false, true), text);
  }
}

TEST(TextScramble, KnownBytesDecode) {
  // Key '!' (33): byte 1 uses 1 + 33 = 0x22, byte 2 uses 2 - 33 = 0xE1, byte 3 uses 3 + 33.
  EXPECT_EQ(Scramble("Scrambled=01!c\xA3\x67", false, false), "ABC");
  EXPECT_EQ(Scramble("536372616D626C65643D30312163A3", false, true), "AB");
  // Decoding the hex form accepts lower-case digits as well.
  EXPECT_EQ(Scramble("536372616d626c65643d30312163a3", false, true), "AB");
}

TEST(TextScramble, LeavesTextsInTheWantedFormAlone) {
  const std::string scrambled = Scramble("secret", true, false);
  // Scramble returns its input unchanged when the text is already in the wanted form: marked text
  // asked to scramble, unmarked text asked to unscramble, and hex input that is odd-length, not
  // hex, or decodes to unmarked bytes.
  EXPECT_EQ(Scramble(scrambled, true, false), scrambled);
  EXPECT_EQ(Scramble("plain text", false, false), "plain text");
  EXPECT_EQ(Scramble("", true, true), "");
  EXPECT_EQ(Scramble("", false, false), "");
  EXPECT_EQ(Scramble("not hex!", false, true), "not hex!");
  EXPECT_EQ(Scramble("414", false, true), "414");
  EXPECT_EQ(Scramble("414243", false, true), "414243");  // hex of a plain text
  // The bare marker, with no key byte and no data, unscrambles to an empty text.
  EXPECT_EQ(Scramble("Scrambled=01", false, false), "");
}

TEST(TextScramble, KeyVariesBetweenCalls) {
  std::set<char> keys;
  // The key byte is chosen per call; up to 200 calls must show two different keys, which a fixed
  // key would never do.
  for (int i = 0; i < 200 && keys.size() < 2; ++i) keys.insert(Scramble("x", true, false)[12]);
  EXPECT_GE(keys.size(), 2u);
}

struct PathCase {
  std::string path;
  // Adds a backslash in WithBackslash; in FileBaseName removes every extension instead of only the
  // last.
  bool flag;
  std::string expected;
};

TEST(TextPaths, WithBackslash) {
  // True adds one trailing backslash when missing and false removes one, so a doubled backslash
  // loses only the last; a drive root and a lone backslash keep theirs.
  const PathCase cases[] = {
      {"C:\\dir\\", false, "C:\\dir"}, {"C:\\dir", true, "C:\\dir\\"},
      {"C:\\dir\\", true, "C:\\dir\\"}, {"C:\\dir\\\\", false, "C:\\dir\\"},
      // A drive root keeps its backslash: "C:" is drive C's current folder.
      {"C:\\", false, "C:\\"},         {"C:\\", true, "C:\\"},
      {"d:\\", false, "d:\\"},         {"C:", true, "C:\\"},
      {"\\\\srv\\share\\", false, "\\\\srv\\share"},
      {"a\\", false, "a\\"},           {"\\", false, "\\"},
      {"\\", true, "\\"},              {"a\\", true, "a\\"},
      {"", true, "\\"},                {"", false, ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(WithBackslash(c.path, c.flag), c.expected) << c.path;
}

TEST(TextPaths, FileBaseName) {
  // Dots in folder names are not extensions, so "C:\\d.x\\name" keeps its whole name either way.
  const PathCase cases[] = {
      {"C:\\dir\\setup.tar.gz", false, "setup.tar"}, {"C:\\dir\\setup.tar.gz", true, "setup"},
      {"C:\\d.x\\name", false, "name"},            {"C:\\d.x\\name", true, "name"},
      {"dir/agent.exe", false, "agent"},          {"C:agent.exe", false, "agent"},
      {"plain", false, "plain"},                  {"", true, ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(FileBaseName(c.path, c.flag), c.expected) << c.path;
}

TEST(TextPaths, ExtractFileNameAndDir) {
  const std::pair<std::string, std::string> names[] = {
      {"C:\\a\\b.exe", "b.exe"}, {"C:b.exe", "b.exe"}, {"a/b", "b"}, {"b", "b"}, {"C:\\a\\", ""}};
  for (const auto& [path, name] : names) EXPECT_EQ(ExtractFileName(path), name) << path;
  const std::pair<std::string, std::string> dirs[] = {
      {"C:\\a\\b.exe", "C:\\a"}, {"C:\\b.exe", "C:\\"}, {"\\b", "\\"}, {"a/b/c", "a/b"},
      {"b.exe", ""},             {"C:\\a\\", "C:\\a"}};
  for (const auto& [path, dir] : dirs) EXPECT_EQ(ExtractFileDir(path), dir) << path;
}

// Code page 932: "ソ" is 0x83 0x5C and "表" 0x95 0x5C; their second byte is not a separator.
TEST(TextPaths, DoubleByteCharactersEndingInBackslashStayWhole) {
  const TLeadBytes sjis = LeadBytesForCodePage(932);
  const std::string so = "\x83\x5C", hyo = "\x95\x5C";
  struct Case {
    std::string path;
    bool add;
    std::string expected;
  } cases[] = {
      {"C:\\" + so, false, "C:\\" + so},
      {"C:\\" + so + "\\", false, "C:\\" + so},
      {"C:\\" + so, true, "C:\\" + so + "\\"},
      {"C:\\" + so + "\\", true, "C:\\" + so + "\\"},
      {"C:\\Data\\" + hyo, false, "C:\\Data\\" + hyo},
      {"C:\\Data\\" + hyo, true, "C:\\Data\\" + hyo + "\\"},
      // A lead byte in second place: "ソ" then "表" then a real separator.
      {"C:\\" + so + hyo + "\\", false, "C:\\" + so + hyo},
      // A trail byte in the lead-byte range: 0x83 0x83 is one character, so the 0x5C after
      // it is a separator.
      {"C:\\\x83\x83\\", false, "C:\\\x83\x83"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithBackslash(c.path, c.add, sjis), c.expected) << c.path << " " << c.add;
  // IsTrailByteAt works from the start of the text: in so+hyo byte 3 is hyo's second byte, byte 2
  // is hyo's lead byte, and an offset past the end is no trail byte.
  EXPECT_TRUE(IsTrailByteAt(so + hyo, 3, sjis));
  EXPECT_FALSE(IsTrailByteAt(so + hyo, 2, sjis));
  EXPECT_FALSE(IsTrailByteAt(so, 2, sjis));  // past the end
  // Without the code page the trailing 0x5C counts as a separator: the table is what matters.
  EXPECT_EQ(WithBackslash("C:\\" + so, false, TLeadBytes{}), "C:\\\x83");

  const std::pair<std::string, std::string> names[] = {
      {"C:\\" + so + "\\a.exe", "a.exe"},
      {"C:\\Data\\" + hyo + ".exe", hyo + ".exe"},
      {"C:\\Data\\x" + so, "x" + so},
      {so + hyo, so + hyo},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(ExtractFileName(path, sjis), name) << path;
  const std::pair<std::string, std::string> dirs[] = {
      {"C:\\" + so + "\\a.exe", "C:\\" + so},
      {"C:\\Data\\" + hyo + ".exe", "C:\\Data"},
      {"C:\\" + hyo, "C:\\"},
      {so + hyo, ""},
  };
  // "C:\\" + hyo has no separator after the root, so the folder is the root itself.
  for (const auto& [path, dir] : dirs) EXPECT_EQ(ExtractFileDir(path, sjis), dir) << path;
}

TEST(TextPaths, LeadByteTables) {
  const TLeadBytes sjis = LeadBytesForCodePage(932);
  // The bounds of both lead ranges are set and the bytes just outside them are not.
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(sjis.lead[b]) << b;
  for (int b : {0x00, 0x5C, 0x80, 0xA0, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(sjis.lead[b]) << b;
  // These double-byte pages lead from 0x81 through 0xFE; no table marks the backslash as a lead
  // byte.
  for (unsigned cp : {936u, 949u, 950u}) {
    const TLeadBytes t = LeadBytesForCodePage(cp);
    EXPECT_TRUE(t.lead[0x81] && t.lead[0xFE]) << cp;
    EXPECT_FALSE(t.lead[0x80] || t.lead[0xFF] || t.lead['\\']) << cp;
  }
  const TLeadBytes western = LeadBytesForCodePage(1252);
  // A single-byte page yields a table with no lead bytes, so every byte stands alone.
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(western.lead[b]) << b;
  // The system's list ends at the first zero pair.
  const unsigned char ranges[] = {0xA1, 0xA2, 0, 0, 0x30, 0x31};
  // Each pair is an inclusive range; the zero pair ends the list, so the range after it is
  // ignored.
  const TLeadBytes listed = LeadBytesFromRanges(ranges, sizeof ranges);
  EXPECT_TRUE(listed.lead[0xA1] && listed.lead[0xA2]);
  EXPECT_FALSE(listed.lead[0xA0] || listed.lead[0xA3] || listed.lead[0x30]);
}

}  // namespace

TEST(TextNumbers, PadNumberAndHexText) {
  struct Case { int64_t value; int digits; const char* padded; } cases[] = {
      {7, 2, "07"}, {2026, 4, "2026"}, {12345, 3, "12345"}, {1000, 3, "1000"},
      {-5, 3, "-005"}, {0, 0, "0"}, {INT64_MIN, 1, "-9223372036854775808"}};
  // PadNumber pads with zeros after any minus sign to at least the given digit count and never
  // cuts a longer number.
  for (const auto& c : cases) EXPECT_EQ(PadNumber(c.value, c.digits), c.padded) << c.value;
  // HexText writes lower-case hex at least the given width wide and never cuts, so 0xFFFFFFFF
  // stays eight digits.
  EXPECT_EQ(HexText(0x409, 4), "0409");
  EXPECT_EQ(HexText(0x4E4, 4), "04e4");
  EXPECT_EQ(HexText(0xFFFFFFFFu, 2), "ffffffff");
  EXPECT_EQ(HexText(0, 1), "0");
}
