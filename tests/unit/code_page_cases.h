#pragma once
// Texts with their exact bytes in a Windows code page, shared by the native tests (iconv) and
// the Win32 tests (the system's converter): both must give the same bytes.
#include <string>

struct CodePageCase {
  int CodePage;
  std::string Utf8;
  std::string Bytes;
};

inline const CodePageCase CodePageCases[] = {
    {1252, "Größe", "Gr\xF6\xDF" "e"},
    {1252, "entpackt – bitte warten…", "entpackt \x96 bitte warten\x85"},
    {1252, "€ café", "\x80 caf\xE9"},
    {1251, "Распаковка", "\xD0\xE0\xF1\xEF\xE0\xEA\xEE\xE2\xEA\xE0"},
    {1250, "Łódź", "\xA3\xF3\x64\x9F"},
    {1253, "Ωμέγα", "\xD9\xEC\xDD\xE3\xE1"},
    {932, "日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
    {932, "ソフト", "\x83\x5C\x83\x74\x83\x67"},  // a second byte that is "\"
    {936, "中文", "\xD6\xD0\xCE\xC4"},
    {949, "한국어", "\xC7\xD1\xB1\xB9\xBE\xEE"},
    {950, "繁體", "\xC1\x63\xC5\xE9"},
    {1254, "Türkçe", "T\xFCrk\xE7" "e"},
    {1255, "עברית", "\xF2\xE1\xF8\xE9\xFA"},
    {1256, "عربي", "\xDA\xD1\xC8\xED"},
    {1257, "Lietuvių", "Lietuvi\xF8"},
    {874, "ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2"},
    // 1258 holds "ế" only as "ê" and a combining acute accent.
    {1258, "Tiếng Việt", "Ti\xEA\xECng Vi\xEA\xF2t"},
};

// Characters a code page cannot hold, with the name the error gives them.
struct UnheldCase {
  int CodePage;
  std::string Utf8;
  std::string Named;
};

inline const UnheldCase UnheldCases[] = {
    {1252, "Жук", "U+0416 \"Ж\""},
    {1252, "ab日", "U+65E5 \"日\""},
    {1251, "Größe", "U+00F6 \"ö\""},
    {932, "smile 😀", "U+1F600 \"😀\""},
    {1252, "Ǆ", "U+01C4 \"Ǆ\""},  // no look-alike "DZ" either
};
