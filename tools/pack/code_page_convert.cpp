// The Linux side: glibc's iconv. Without "//TRANSLIT" iconv stops at a character the target
// cannot hold, which is what the builder wants.
#include "code_page_convert.h"

#include <iconv.h>

#include <cerrno>

namespace {
std::string CodePageName(int codePage) { return "CP" + std::to_string(codePage); }

bool Convert(std::string_view in, const std::string& from, const std::string& to,
             std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == iconv_t(-1)) return false;
  char* source = const_cast<char*>(in.data());
  size_t left = in.size();
  bool ok = true;
  char buffer[4096];
  while (ok && left > 0) {
    char* target = buffer;
    size_t room = sizeof buffer;
    size_t done = iconv(cd, &source, &left, &target, &room);
    out.append(buffer, size_t(target - buffer));
    // E2BIG only asks for another round; EILSEQ and EINVAL (cut short) are failures.
    ok = done != size_t(-1) || errno == E2BIG;
  }
  char* target = buffer;
  size_t room = sizeof buffer;
  ok = ok && iconv(cd, nullptr, nullptr, &target, &room) != size_t(-1);
  out.append(buffer, size_t(target - buffer));
  iconv_close(cd);
  return ok;
}
}  // namespace

bool ConvertUtf8ToCodePage(std::string_view utf8, int codePage, std::string& out) {
  return Convert(utf8, "UTF-8", CodePageName(codePage), out);
}

bool ConvertCodePageToUtf8(std::string_view bytes, int codePage, std::string& out) {
  return Convert(bytes, CodePageName(codePage), "UTF-8", out);
}
