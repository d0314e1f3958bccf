/*
 * Provides ASCII-only text helpers over 8-bit strings: trimming, case folding, case-insensitive
 * comparison and search, replacement, strict integer parsing, and number formatting that uses
 * neither printf nor the locale. Case-insensitive work folds each byte through UpperChar, so any
 * byte outside A–Z and a–z matches only itself. ReplaceAll and ReplaceAllText share one
 * replacement loop and differ only in the search they pass to it. PadNumber and IntToStr underlie
 * the padded, hexadecimal, version and fixed-point texts.
 */
#include "util/text.h"

#include <cmath>

#include <algorithm>

#include "util/sub.h"

namespace {

// Spaces and every byte below them count as blank; the unsigned cast keeps bytes from 0x80 up,
// which are negative as char, from passing as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Sizes are compared first, so texts of different length are never equal; each byte pair is then
// folded to upper case.
bool SameChars(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

template <typename Find>
std::string Replace(std::string s, std::string_view from, std::string_view to, Find find) {
  // An empty pattern is left alone: with it the loop below would find the same place forever,
  // since done would never move.
  if (from.empty()) return s;
  size_t pos = find(s, from, 0);
  if (pos == std::string::npos) return s;
  // Built in one pass: a replacement in place would move the rest of the text for each match.
  std::string out;
  out.reserve(s.size());
  size_t done = 0;
  // Matches do not overlap and are taken left to right: replacing "aa" by "b" in "aaa" finds 0,
  // resumes at 2, finds nothing more and gives "ba".
  for (; pos != std::string::npos; pos = find(s, from, done)) {
    out.append(s, done, pos - done);
    out.append(to);
    done = pos + from.size();
  }
  out.append(s, done, std::string::npos);
  return out;
}

}  // namespace

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimView(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) { return SameChars(a, b); }

size_t FindText(std::string_view hay, std::string_view needle, size_t from) {
  // A start past the end, or a needle longer than what is left, has no match; an empty needle
  // matches at from itself, even at the very end.
  if (from > hay.size() || needle.size() > hay.size() - from) return std::string::npos;
  if (needle.empty()) return from;
  // Only places that start with the needle's first letter, in either case, are compared. Each
  // case is searched for with the library's character search, which skips the rest of the text
  // far faster than a comparison at every place.
  const char upper = UpperChar(needle[0]);
  const char lower = LowerChar(needle[0]);
  const size_t last = hay.size() - needle.size();
  size_t nextUpper = hay.find(upper, from);
  size_t nextLower = upper == lower ? std::string_view::npos : hay.find(lower, from);
  for (;;) {
    // The nearer candidate is tried first: for hay "xaBc" and needle "bC", the upper search finds
    // 2, the lower one finds nothing, and 2 matches.
    const size_t pos = std::min(nextUpper, nextLower);
    if (pos == std::string_view::npos || pos > last) return std::string::npos;
    if (SameChars(hay.substr(pos, needle.size()), needle)) return pos;
    if (pos == nextUpper) nextUpper = hay.find(upper, pos + 1);
    else nextLower = hay.find(lower, pos + 1);
  }
}

bool ContainsText(std::string_view hay, std::string_view needle) {
  return FindText(hay, needle) != std::string::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameChars(s.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && SameChars(s.substr(s.size() - suffix.size()), suffix);
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  return Replace(std::move(s), from, to, [](const std::string& h, std::string_view n, size_t at) {
    return h.find(n, at);
  });
}

std::string ReplaceAllText(std::string s, std::string_view from, std::string_view to) {
  return Replace(std::move(s), from, to, [](const std::string& h, std::string_view n, size_t at) {
    return FindText(h, n, at);
  });
}

// Accepts optional blanks around, one optional '+' or '-', then decimal digits only: no hex,
// no thousands separators. A value outside the 64-bit range is rejected, not wrapped.
std::optional<int64_t> ParseInt64(std::string_view s) {
  const std::string t = Trim(s);
  size_t pos = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) pos = 1;
  // An empty text or a sign alone has no digits and is rejected.
  if (pos == t.size()) return std::nullopt;
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; pos < t.size(); ++pos) {
    if (t[pos] < '0' || t[pos] > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(t[pos] - '0');
    // Rejects before multiplying whenever magnitude * 10 + digit would pass limit: for a positive
    // value at 922337203685477580, digit 8 fails because (limit - 8) / 10 is 922337203685477579,
    // while digit 7 passes.
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  return magnitude == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

int64_t StrToInt64Def(std::string_view s, int64_t def) { return ParseInt64(s).value_or(def); }

std::string IntToStr(int64_t v) { return std::to_string(v); }

std::string BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

std::string NormalizeVersion(const std::string& text, int minDigits, int parts) {
  // The text is reduced to digits and dots, with commas counted as dots, and is wrapped in dots:
  // "v1,2b.3" becomes ".1.2.3.".
  std::string list = ".";
  for (char c : text) {
    if (c == ',') c = '.';
    if (c == '.' || (c >= '0' && c <= '9')) list.push_back(c);
  }
  list.push_back('.');
  // Wider padding than a 64-bit number has digits would only be zeros.
  const int width = std::clamp(minDigits, 1, 20);
  std::string out;
  for (int i = 0; i < parts; ++i) {
    const std::string number = IntToStr(SUB::ItemInt64(list, i, 0));
    if (i > 0) out.push_back('.');
    // Each number is left-padded with zeros to width: 5 with width 2 becomes "05"; longer numbers
    // stay whole.
    if (number.size() < static_cast<size_t>(width)) out.append(width - number.size(), '0');
    out += number;
  }
  return out;
}

std::string PadNumber(int64_t v, int minDigits) {
  std::string text = IntToStr(v);
  const size_t sign = v < 0 ? 1 : 0;
  // Zeros go after any minus sign: -5 with 3 digits gives "-005".
  if (int(text.size() - sign) < minDigits) text.insert(sign, minDigits - (text.size() - sign), '0');
  return text;
}

std::string HexText(uint64_t v, int minDigits) {
  std::string digits;
  // A do loop, so that zero still gives one digit "0"; 255 with 4 digits gives "00ff".
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (int(digits.size()) < minDigits) digits.insert(0, size_t(minDigits) - digits.size(), '0');
  return digits;
}

namespace {
std::string GroupThousands(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma precedes each digit that has a multiple of three digits after it: "1234567" gets one
    // before index 1 and one before index 4, giving "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
}  // namespace

// Built by hand rather than with printf so that no locale can change the marks.
std::string FormatDecimal(double value, int decimals, bool separators) {
  double scale = 1;  // exact: every power of ten a caller asks for fits a double's mantissa
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // The magnitude is rounded once, to whole units of the last decimal: 1234.5 with 1 decimal gives
  // 12345, which unit 10 splits into 1234 and 5.
  long long scaled = std::llround(std::fabs(value) * scale);
  long long unit = static_cast<long long>(scale);
  std::string whole = std::to_string(scaled / unit);
  std::string fraction = PadNumber(scaled % unit, decimals);
  // A value that rounds to zero gets no minus: -0.004 with 2 decimals gives "0.00".
  std::string text = (value < 0 && scaled != 0) ? "-" : "";
  text += separators ? GroupThousands(whole) : whole;
  if (decimals > 0) text += "." + fraction;
  return text;
}
