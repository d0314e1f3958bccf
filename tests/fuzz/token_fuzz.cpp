// Arbitrary text as a package token, and arbitrary identities through the builder's encoder:
// decoding stays inside the text and gives back what was encoded.
#include <string>

#include "fuzz_check.h"
#include "package/package_reader.h"
#include "package/package_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Each pair of characters gives at most one byte of the identity; a token that does not
  // decode gives a number below 99999 instead.
  const std::string decoded = DecodeToken(text);
  const bool failed = !decoded.empty() && decoded.size() <= 5 &&
                      decoded.find_first_not_of("0123456789") == std::string::npos;
  Check(decoded.size() <= size / 2 || failed);

  if (size == 0 || size - 1 > TokenMaxPayload) return 0;
  const std::string identity = text.substr(1);
  uint32_t state = data[0];
  auto random = [&state] { return state = state * 1103515245u + 12345u; };
  const std::string token = EncodeToken(identity, random);
  if (!identity.empty()) Check(DecodeToken(token) == identity);
  return 0;
}
