#pragma once
// The builder reads UTF-8 and writes the 8-bit Windows code pages that the stub shows through
// the ANSI calls: the Charset → code page map, UTF-8 and UTF-16 checks, and text conversion
// that names the first character a code page cannot hold. The conversion itself is the
// platform's own (code_page_convert.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int DefaultCodePage = 1252;

// The ANSI code page of a font character set (0 gives 1252, 204 gives 1251, 128 gives 932, ...);
// empty for a character set that names no ANSI code page (symbol, OEM, default).
std::optional<int> CodePageOfCharset(int charset);
// The code pages of the map: the ones a package may use.
const std::vector<int>& PackageCodePages();
bool IsPackageCodePage(int codePage);

bool IsValidUtf8(std::string_view text);
// Offset of the first byte that does not belong to a well-formed UTF-8 sequence; npos if none.
size_t FirstInvalidUtf8(std::string_view text);
bool IsAscii(std::string_view text);
// UTF-16 bytes (without their byte order mark) to UTF-8; false for an odd length or a lone
// surrogate.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& utf8);

// "U+00E9 "é"": a character for an error message; `utf8` starts with it.
std::string CharacterName(std::string_view utf8);

// UTF-8 into the code page. False when the code page cannot hold a character; `badChar` then
// names the first one (CharacterName).
bool EncodeText(std::string_view utf8, int codePage, std::string& out, std::string& badChar);
// Code page text to UTF-8 for showing it; bytes the code page does not define come out as
// "\xHH" so that nothing is lost or hidden.
std::string DecodeText(std::string_view bytes, int codePage);
