// The Linux side: glibc's iconv. Without "//TRANSLIT" iconv stops at a character the target
// cannot hold, which is what the builder wants.
#include "common/code_page_convert.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

namespace {
// Opening a descriptor loads and sets up the conversion tables, which costs far more than
// converting one language text; the builder converts many, so each direction of each code page
// is opened once, and found again without building its names.
class Descriptors {
public:
  Descriptors() = default;
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (auto& entry : opened_)
      if (entry.second != iconv_t(-1)) iconv_close(entry.second);
  }
  iconv_t Get(int codePage, bool toUtf8) {
    auto [it, added] = opened_.try_emplace({codePage, toUtf8}, iconv_t(-1));
    if (added) {
      const std::string name = "CP" + std::to_string(codePage);
      it->second = toUtf8 ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8");
    }
    return it->second;
  }

private:
  std::map<std::pair<int, bool>, iconv_t> opened_;
};

iconv_t Descriptor(int codePage, bool toUtf8) {
  static Descriptors descriptors;
  return descriptors.Get(codePage, toUtf8);
}

bool Convert(std::string_view in, int codePage, bool toUtf8, std::string& out) {
  out.clear();
  iconv_t cd = Descriptor(codePage, toUtf8);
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
  return Convert(utf8, codePage, false, out);
}

bool ConvertCodePageToUtf8(std::string_view bytes, int codePage, std::string& out) {
  return Convert(bytes, codePage, true, out);
}
