#include "common/printable_text.h"

namespace {

const char Hex[] = "0123456789abcdef";

void PutEscape(std::string& out, const char* prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += Hex[(value >> shift) & 15];
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the front of `text` (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when there is none.
size_t SequenceLength(std::string_view text) {
  unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
  unsigned char second = static_cast<unsigned char>(text[1]);
  // These second-byte limits reject overlong forms after E0 and F0, surrogates from ED A0, and
  // code points past U+10FFFF from F4 90.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    size_t length = SequenceLength(text);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      PutEscape(out, "\\x", c, 2);
      length = 1;
    } else if (c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
      PutEscape(out, "\\u", static_cast<unsigned char>(text[1]), 4);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}
