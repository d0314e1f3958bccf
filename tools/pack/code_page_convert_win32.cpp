// The Windows side: through UTF-16 with the system's own tables. WC_NO_BEST_FIT_CHARS and the
// used-default flag turn a character without an exact counterpart into a failure.
#include "code_page_convert.h"

#include <windows.h>

namespace {
bool ToWide(std::string_view bytes, UINT codePage, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  // The calls take an int length, so input over 0x7FFFFFFF bytes is refused rather than cut off.
  if (bytes.size() > 0x7FFFFFFF) return false;
  int length = int(bytes.size());
  // The first call, with no buffer, returns the needed length. MB_ERR_INVALID_CHARS makes bytes
  // invalid in the code page a failure instead of a replacement character.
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
  // For CP_UTF8 the used-default pointer must be null. For other code pages, usedDefault reports a
  // character replaced by the default one, which counts as a failure.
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
}  // namespace

bool ConvertUtf8ToCodePage(std::string_view utf8, int codePage, std::string& out) {
  std::wstring wide;
  // A code page the system does not have is refused before any conversion.
  return IsValidCodePage(UINT(codePage)) && ToWide(utf8, CP_UTF8, wide) &&
         FromWide(wide, UINT(codePage), out);
}

bool ConvertCodePageToUtf8(std::string_view bytes, int codePage, std::string& out) {
  std::wstring wide;
  return IsValidCodePage(UINT(codePage)) && ToWide(bytes, UINT(codePage), wide) &&
         FromWide(wide, CP_UTF8, out);
}
