// Splitting the inform file into its token and its body.
#include "agent/inform_text.h"

#include <string_view>

#include "package/package_reader.h"
#include "util/text.h"

namespace {

constexpr std::string_view ScrambleMark = "Scrambled=01";

// The text up to the next "|", which is dropped with it. Without a "|" the field and the rest
// are both empty.
std::string TakeField(std::string_view& rest) {
  size_t bar = rest.find('|');
  if (bar == std::string_view::npos) {
    rest = {};
    return "";
  }
  std::string field(rest.substr(0, bar));
  rest.remove_prefix(bar + 1);
  return field;
}

}  // namespace

TInformText SplitInformText(const std::string& text) {
  std::string plain = StartsWith(text, ScrambleMark) ? Scramble(text, false, false) : text;
  std::string_view rest = plain;
  TakeField(rest);
  std::string token = TakeField(rest);
  TakeField(rest);
  TakeField(rest);
  TInformText out;
  // An empty field names no package; decoding it would only make up a number.
  if (!token.empty()) out.token = DecodeToken(token);
  out.body = std::string(rest);
  return out;
}
