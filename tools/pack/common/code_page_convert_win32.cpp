// The Windows side: through UTF-16 with the system's own tables. WC_NO_BEST_FIT_CHARS and the
// used-default flag turn a character without an exact counterpart into a failure. A code page
// that holds some letters only as a base and a combining mark (1258, Vietnamese) gets them
// decomposed, as iconv does on Linux.
#include "common/code_page_convert.h"

#include <windows.h>

namespace {
bool ToWide(std::string_view bytes, UINT codePage, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  if (bytes.size() > 0x7FFFFFFF) return false;
  int length = int(bytes.size());
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(size_t(n));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(),
                             n) == n;
}

bool FromWide(const std::wstring& wide, UINT codePage, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  bool utf8 = codePage == CP_UTF8;
  DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  int length = int(wide.size());
  int n = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, used);
  if (n <= 0 || usedDefault) return false;
  out.resize(size_t(n));
  n = WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), n, nullptr, used);
  return n == int(out.size()) && !usedDefault;
}
std::wstring Normalized(NORM_FORM form, const std::wstring& text) {
  if (text.empty() || text.size() > 0x7FFFFFF) return text;
  std::wstring out(text.size() * 4, L'\0');  // no character decomposes into more than four
  int n = NormalizeString(form, text.data(), int(text.size()), out.data(), int(out.size()));
  out.resize(size_t(n > 0 ? n : 0));
  return out;
}

// One character as its base composed with one of its marks, followed by the other marks (or
// fully decomposed): "ệ" becomes "ê" and a combining dot below.
bool FromDecomposed(const std::wstring& character, UINT codePage, std::string& out) {
  std::wstring d = Normalized(NormalizationD, character);
  if (d.size() < 2 || d == character) return false;
  for (size_t mark = 1; mark < d.size(); ++mark) {
    std::wstring head = Normalized(NormalizationC, d.substr(0, 1) + d[mark]);
    std::wstring rest = d.substr(1);
    rest.erase(mark - 1, 1);
    if (head.size() == 1 && FromWide(head + rest, codePage, out)) return true;
  }
  return FromWide(d, codePage, out);
}

bool FromWideByCharacter(const std::wstring& wide, UINT codePage, std::string& out) {
  out.clear();
  std::string bytes;
  for (size_t i = 0; i < wide.size();) {
    size_t n = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() ? 2 : 1;
    std::wstring character = wide.substr(i, n);
    i += n;
    if (!FromWide(character, codePage, bytes) && !FromDecomposed(character, codePage, bytes))
      return false;
    out += bytes;
  }
  return true;
}
}  // namespace

bool ConvertUtf8ToCodePage(std::string_view utf8, int codePage, std::string& out) {
  std::wstring wide;
  if (!IsValidCodePage(UINT(codePage)) || !ToWide(utf8, CP_UTF8, wide)) return false;
  return FromWide(wide, UINT(codePage), out) || FromWideByCharacter(wide, UINT(codePage), out);
}

// 1258 text comes back composed, as iconv gives it: "ế", not "ê" and an accent.
bool ConvertCodePageToUtf8(std::string_view bytes, int codePage, std::string& out) {
  std::wstring wide;
  if (!IsValidCodePage(UINT(codePage)) || !ToWide(bytes, UINT(codePage), wide)) return false;
  if (codePage == 1258 && !wide.empty()) {
    wide = Normalized(NormalizationC, wide);
    if (wide.empty()) return false;
  }
  return FromWide(wide, CP_UTF8, out);
}
