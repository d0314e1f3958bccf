/*
 * Converts text between UTF-8 and the ANSI code pages the package supports. A fixed table maps
 * font character sets to code pages, and a single-character UTF-8 decoder backs validation, error
 * naming and the UTF-16 re-encoding of language files. EncodeText and DecodeText first try a
 * whole-string conversion. Only on failure do they walk the text piece by piece: EncodeText to
 * name the first character the code page refuses, and DecodeText to escape the bytes that do not
 * convert. ASCII passes through both unchanged.
 */
#include "common/charset_text.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "common/code_page_convert.h"

namespace {
// Font character set → ANSI code page of Windows.
constexpr std::pair<int, int> CharsetCodePages[] = {
    {0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254},
    {177, 1255}, {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},
    {128, 932},  {134, 936},  {129, 949},  {136, 950}};

// Length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when there is none
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Sequence(std::string_view text, size_t i, uint32_t& codePoint) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte fixes the length. C0 and C1 could only start overlong two-byte forms, and F5 and
  // above go beyond U+10FFFF, so they give 0.
  size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xF0 && c <= 0xF4      ? 4 : 0;
  // Catches a sequence cut short by the end of the text.
  if (n == 0 || text.size() - i < n) return 0;
  // Masks off the length marker. For example, 0x7F >> 2 keeps 5 bits, so the lead 0xC3 gives 3;
  // with the continuation byte 0xA9 that becomes 3 << 6 | 0x29 = 0xE9.
  codePoint = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (b & 0x3F);
  }
  // Overlong three- and four-byte forms, and UTF-16 surrogates, are rejected after decoding.
  if (n == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) return 0;
  if (n == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) return 0;
  return n;
}

void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string ByteEscape(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}
}  // namespace

std::optional<int> CodePageOfCharset(int charset) {
  for (auto [set, codePage] : CharsetCodePages)
    if (set == charset) return codePage;
  return std::nullopt;
}

// Built once on first use, in table order, so lists in messages start with 1252.
const std::vector<int>& PackageCodePages() {
  static const std::vector<int> pages = [] {
    std::vector<int> v;
    for (auto [set, codePage] : CharsetCodePages) v.push_back(codePage);
    return v;
  }();
  return pages;
}

bool IsPackageCodePage(int codePage) {
  for (int page : PackageCodePages())
    if (page == codePage) return true;
  return false;
}

size_t FirstInvalidUtf8(std::string_view text) {
  uint32_t cp = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = Sequence(text, i, cp);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

bool IsValidUtf8(std::string_view text) { return FirstInvalidUtf8(text) == std::string_view::npos; }

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& utf8) {
  if (bytes.size() % 2 != 0) return false;
  auto unit = [&](size_t i) {
    unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return uint32_t(bigEndian ? a << 8 | b : b << 8 | a);
  };
  utf8.clear();
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate needs a whole low unit after it, and i + 3 < size means two more bytes
      // exist. Otherwise low stays 0, which fails the range check.
      uint32_t low = i + 3 < bytes.size() ? unit(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(u, utf8);
  }
  return true;
}

std::string CharacterName(std::string_view utf8) {
  uint32_t cp = 0;
  size_t n = utf8.empty() ? 0 : Sequence(utf8, 0, cp);
  // Empty input gives an empty name. An invalid first byte is shown escaped, such as "the byte
  // \x80 (not UTF-8)".
  if (n == 0) return utf8.empty() ? "" : "the byte " + ByteEscape(utf8[0]) + " (not UTF-8)";
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(cp));
  // Control characters get only their code point, because quoting them would print nothing
  // readable.
  if (cp < 0x20 || cp == 0x7F) return text;
  return std::string(text) + " \"" + std::string(utf8.substr(0, n)) + "\"";
}

bool EncodeText(std::string_view utf8, int codePage, std::string& out, std::string& badChar) {
  badChar.clear();
  if (IsAscii(utf8)) {
    out = std::string(utf8);  // every package code page holds ASCII as it is
    return true;
  }
  if (ConvertUtf8ToCodePage(utf8, codePage, out)) return true;
  // Only on failure: find the first character the code page refuses on its own.
  uint32_t cp = 0;
  std::string ignored;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = Sequence(utf8, i, cp);
    // Each character is converted on its own. The first one that fails is reported by passing the
    // rest of the text to CharacterName, which names only its first character.
    if (n == 0 || !ConvertUtf8ToCodePage(utf8.substr(i, n), codePage, ignored)) {
      badChar = CharacterName(utf8.substr(i));
      return false;
    }
    i += n;
  }
  // Every character converts alone but the whole string did not, so no single character can be
  // named.
  badChar = "a sequence of characters";
  return false;
}

std::string DecodeText(std::string_view bytes, int codePage) {
  std::string out;
  if (IsAscii(bytes)) return std::string(bytes);
  if (ConvertCodePageToUtf8(bytes, codePage, out)) return out;
  // A byte or a double-byte pair at a time, escaping what does not convert.
  out.clear();
  std::string piece;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = 1;
    // Tries one byte, then two, so that a double-byte lead and its trail byte convert together.
    // The loop ends with n at 3, or past the end of the bytes, when neither converts.
    for (; n <= 2 && i + n <= bytes.size(); ++n)
      if (ConvertCodePageToUtf8(bytes.substr(i, n), codePage, piece)) break;
    if (n <= 2 && i + n <= bytes.size()) {
      out += piece;
      i += n;
    } else {
      // A byte that starts nothing convertible is written as \xNN, and the walk moves on by one
      // byte.
      out += ByteEscape(static_cast<unsigned char>(bytes[i++]));
    }
  }
  return out;
}
