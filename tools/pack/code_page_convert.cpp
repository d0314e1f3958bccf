// The Linux side: glibc's iconv. Without "//TRANSLIT" iconv stops at a character the target
// cannot hold, which is what the builder wants.
#include "code_page_convert.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

namespace {
std::string CodePageName(int codePage) { return "CP" + std::to_string(codePage); }

// Opening a descriptor loads and sets up the conversion tables, which costs far more than
// converting one language text; the builder converts many, so each pair is opened once.
class Descriptors {
public:
  Descriptors() = default;
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (auto& entry : opened_)
      if (entry.second != iconv_t(-1)) iconv_close(entry.second);
  }
  iconv_t Get(const std::string& from, const std::string& to) {
    auto [it, added] = opened_.try_emplace({from, to}, iconv_t(-1));
    if (added) it->second = iconv_open(to.c_str(), from.c_str());
    return it->second;
  }

private:
  std::map<std::pair<std::string, std::string>, iconv_t> opened_;
};

iconv_t Descriptor(const std::string& from, const std::string& to) {
  static Descriptors descriptors;
  return descriptors.Get(from, to);
}

bool Convert(std::string_view in, const std::string& from, const std::string& to,
             std::string& out) {
  out.clear();
  iconv_t cd = Descriptor(from, to);
  if (cd == iconv_t(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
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
  return ok;
}
}  // namespace

bool ConvertUtf8ToCodePage(std::string_view utf8, int codePage, std::string& out) {
  return Convert(utf8, "UTF-8", CodePageName(codePage), out);
}

bool ConvertCodePageToUtf8(std::string_view bytes, int codePage, std::string& out) {
  return Convert(bytes, CodePageName(codePage), "UTF-8", out);
}
