// The stub's SHA-256 comes from the system's crypto library; the builder's is its own. Both
// must give the same digest for a volume, or every listed volume would be refused.
#include <gtest/gtest.h>

#include <string>

#include "package/byte_source.h"
#include "package/volume_digest_win32.h"
#include "util/sha256.h"

namespace {

TEST(VolumeDigest, TheSystemsAndTheBuildersAgree) {
  for (size_t size : {size_t(0), size_t(55), size_t(65536), size_t(65536 * 3 + 17)}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 + i / 7);
    MemorySource source(bytes);
    int pumps = 0;
    VolumeDigest digest;
    ASSERT_TRUE(VolumeDigestOf(source, [&] { ++pumps; }, digest)) << size;
    EXPECT_EQ(digest.Size, size);
    EXPECT_EQ(digest.Digest, Sha256Of(bytes)) << size;
    EXPECT_EQ(pumps, int((size + 65535) / 65536)) << size;
  }
}

}  // namespace
