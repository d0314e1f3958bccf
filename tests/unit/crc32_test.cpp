#include "util/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "pack_test_util.h"

namespace {

// The stub gives zlib this function in place of zlib's own table-driven one.
TEST(Crc32, AgreesWithZlib) {
  const std::string cases[] = {"", "a", "123456789", RandomBytes(4097, 7)};
  for (const std::string& data : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    uLong expected = crc32(crc32(0, nullptr, 0), bytes, uInt(data.size()));
    EXPECT_EQ(Crc32(0, bytes, data.size()), uint32_t(expected)) << data.size() << " bytes";
    // Continued in two pieces, as zlib is called.
    size_t half = data.size() / 2;
    EXPECT_EQ(Crc32(Crc32(0, bytes, half), bytes + half, data.size() - half), uint32_t(expected));
  }
  EXPECT_EQ(Crc32(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
}

}  // namespace
