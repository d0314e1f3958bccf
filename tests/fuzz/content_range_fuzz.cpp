// Arbitrary bytes as a Content-Range header: a range that is accepted lies inside its total,
// writing it back in the canonical form reads the same again, and a partial answer is only
// taken as the continuation the header names.
#include <string>

#include "fuzz_check.h"
#include "inet/content_range.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto range = ParseContentRange(text);
  if (!range) {
    Check(!ContinuesPartial(206, text, 1, 2));
    return 0;
  }
  Check(range->first <= range->last && range->last < range->total);
  const std::string canonical = "bytes " + std::to_string(range->first) + "-" +
                                std::to_string(range->last) + "/" + std::to_string(range->total);
  const auto again = ParseContentRange(canonical);
  Check(again && again->first == range->first && again->last == range->last &&
        again->total == range->total);
  const bool toEnd = range->last + 1 == range->total && range->first > 0;
  Check(ContinuesPartial(206, text, range->first, range->total) == toEnd);
  Check(!ContinuesPartial(200, text, range->first, range->total));
  return 0;
}
