/*
 * Parses a Content-Range header by consuming a string_view from the front: the unit, a blank, then
 * first, '-', last, '/', total, with blanks allowed around each number and nothing left over.
 * ContinuesPartial accepts a 206 answer only when its range carries exactly the bytes from `have`
 * to the end of the file.
 */
#include "inet/content_range.h"

#include "util/text.h"

namespace {

constexpr uint64_t NumberLimit = uint64_t(1) << 63;

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// Reads the decimal number at the front of `text`; nothing when there is none or it is too big.
std::optional<uint64_t> TakeNumber(std::string_view& text) {
  SkipBlanks(text);
  uint64_t value = 0;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + uint64_t(text[digits] - '0');
    // A number that reaches the limit fails the whole parse rather than giving a cut-off value.
    if (value >= NumberLimit) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  SkipBlanks(text);
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<TContentRange> ParseContentRange(std::string_view text) {
  SkipBlanks(text);
  // The unit is compared ignoring case, and a blank must follow it. For example, " bytes
  // 100-199/200" gives {100, 199, 200}, while "bytes=100-199/200" fails.
  if (text.size() < 5 || !SameText(text.substr(0, 5), "bytes")) return std::nullopt;
  text.remove_prefix(5);
  if (text.empty() || (text.front() != ' ' && text.front() != '\t')) return std::nullopt;
  auto first = TakeNumber(text);
  if (!first || !TakeChar(text, '-')) return std::nullopt;
  auto last = TakeNumber(text);
  if (!last || !TakeChar(text, '/')) return std::nullopt;
  auto total = TakeNumber(text);
  // last is inclusive, so the last byte of a 200-byte file is 199, and last >= total is refused.
  if (!total || !text.empty() || *first > *last || *last >= *total) return std::nullopt;
  return TContentRange{*first, *last, *total};
}

bool ContinuesPartial(uint32_t status, std::string_view header, uint64_t have, uint64_t total) {
  // Nothing on disk, or a file already whole, is never a continuation. For example, with have 100
  // and total 200 only "bytes 100-199/200" passes.
  if (status != 206 || have == 0 || have >= total) return false;
  auto range = ParseContentRange(header);
  return range && range->first == have && range->last == total - 1 && range->total == total;
}
