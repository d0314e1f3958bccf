#pragma once
// Self-contained text helpers shared by every subsystem. Text is 8-bit ANSI in std::string;
// "case-insensitive" means ASCII letters only, as the system's comparisons are.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

std::string Trim(std::string_view s);            // blanks (and control characters) at both ends
std::string_view TrimView(std::string_view s);   // the same, as a part of s
char UpperChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // equal ignoring case
// Position of needle in hay from `from` on, ignoring case; npos when absent.
size_t FindText(std::string_view hay, std::string_view needle, size_t from = 0);
bool ContainsText(std::string_view hay, std::string_view needle);
bool StartsWith(std::string_view s, std::string_view prefix);
bool StartsWithText(std::string_view s, std::string_view prefix);  // ignoring case
bool EndsWithText(std::string_view s, std::string_view suffix);  // ignoring case
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
std::string ReplaceAllText(std::string s, std::string_view from, std::string_view to);  // ci
std::optional<int64_t> ParseInt64(std::string_view s);  // signed decimal, surrounding blanks ok
int64_t StrToInt64Def(std::string_view s, int64_t def);
std::string IntToStr(int64_t v);
// Decimal with leading zeros up to minDigits (a minus sign comes first); lower-case hex.
// Used instead of the printf family, whose MinGW engine would add some 70 KB to the stub.
std::string PadNumber(int64_t v, int minDigits);
std::string HexText(uint64_t v, int minDigits);
// Fixed-point text with "." as the decimal mark and, when asked, "," between thousands,
// whatever the locale.
std::string FormatDecimal(double value, int decimals, bool separators);

std::string BoolText(bool value);  // "TRUE" / "FALSE"
// Dates are day counts since 30 December 1899 with the time of day as the fraction;
// -1 means now (local time). Dates are clamped to 0..10000000 days.
double NowDate();
struct DateParts {
  int64_t year;
  int month, day, hour, minute, second;
};
DateParts DecodeDate(double date);
// The day count of a calendar date (proleptic Gregorian), 0 for 30 December 1899.
int64_t DayCountOf(int64_t year, int month, int day);  // the calendar fields, -1 and clamping as below
std::string DateText(double date);                                  // 07-MAR-2026
std::string DateTimeText(const std::string& separator, double date);  // DateText + sep + HH:NN:SS
std::string LogTimestamp(bool longYear, double date, char dateSep = '/', char timeSep = ':');
std::string NormalizeVersion(const std::string& text, int minDigits, int parts);
std::string Scramble(const std::string& text, bool encode, bool hex);

// Paths (backslash separated). A byte that is the second half of a double-byte character is
// never a separator, even when it is "\" (Shift-JIS "ソ" is 0x83 0x5C): each path helper walks
// the text character by character with the lead bytes of a code page.
struct TLeadBytes {
  bool lead[256] = {};
  bool Is(char c) const { return lead[static_cast<unsigned char>(c)]; }
};
// From the ranges as the system lists them: pairs of first and last lead byte, up to a zero pair.
TLeadBytes LeadBytesFromRanges(const unsigned char* ranges, size_t count);
// The double-byte code pages' tables (932, 936, 949, 950); no lead bytes for any other.
TLeadBytes LeadBytesForCodePage(unsigned codePage);
// The table the helpers use when given none: the ANSI code page's, set once at start by the
// program entry; no lead bytes until then.
const TLeadBytes& ActiveLeadBytes();
void SetActiveLeadBytes(const TLeadBytes& table);
// True when the byte at pos is the second byte of a double-byte character.
bool IsTrailByteAt(std::string_view text, size_t pos, const TLeadBytes& lead);

// Without a trailing backslash (false) or with exactly one (true). A drive root keeps its
// backslash either way: "C:" alone names drive C's current folder, not its root. Texts of up
// to two characters also keep theirs.
std::string WithBackslash(const std::string& path, bool add, const TLeadBytes& lead);
std::string WithBackslash(const std::string& path, bool add);
std::string FileBaseName(const std::string& path, bool allExtensions);
// After the last '\\', '/' or ':'.
std::string ExtractFileName(const std::string& path, const TLeadBytes& lead);
std::string ExtractFileName(const std::string& path);
// Before the last '\\' or '/', without it; a root keeps it ("C:\\a" gives "C:\\").
std::string ExtractFileDir(const std::string& path, const TLeadBytes& lead);
std::string ExtractFileDir(const std::string& path);
