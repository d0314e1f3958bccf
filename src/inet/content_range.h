#pragma once
// The Content-Range header of a partial answer, and whether such an answer continues a partial
// file. Portable: the header arrives as plain text.
#include <cstdint>
#include <optional>
#include <string_view>

struct TContentRange {
  uint64_t first = 0;  // first byte carried
  uint64_t last = 0;   // last byte carried, inclusive
  uint64_t total = 0;  // length of the whole file
};

// "bytes <first>-<last>/<total>" (unit in any case, blanks around the parts); nothing for any
// other form, an unknown total ("*"), first > last, last >= total or a number past 2^63.
std::optional<TContentRange> ParseContentRange(std::string_view text);

// True when an answer with `status` and Content-Range `header` carries exactly the rest of a
// `total`-byte file of which `have` bytes are on disk: 206, bytes have-(total-1)/total.
bool ContinuesPartial(uint32_t status, std::string_view header, uint64_t have, uint64_t total);
