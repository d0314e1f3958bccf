#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "package/package_reader.h"
#include "package_fixture.h"

namespace {

std::string Words(std::initializer_list<uint32_t> words) {
  std::string s;
  for (uint32_t w : words) s += fixture::Le32(w);
  return s;
}

uint32_t ChecksumOf(const std::string& bytes, uint32_t trailerSize) {
  MemorySource source(bytes);
  return PackageChecksum(source, trailerSize);
}

// Counts what is read, to show that large files are not read at all.
class CountingSource final : public ByteSource {
public:
  explicit CountingSource(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    ++reads;
    size_t n = offset >= size_ ? 0 : size_t(std::min<uint64_t>(count, size_ - offset));
    std::memset(buffer, 0, n);
    return n;
  }
  int reads = 0;

private:
  uint64_t size_;
};

// Worked by hand: the remaining count R starts at size - trailer and drops by 4 per word; a
// word counts while R is still above 4, and each block adds 1234 while R is above 4.
TEST(PackageChecksum, SmallFilesByHand) {
  // 24 bytes, trailer 8: R = 16 -> 12 (add), 8 (add), 4, 0, -4, -8.
  EXPECT_EQ(ChecksumOf(Words({0x01020304, 0x10, 0x1000, 0x20000, 7, 9}), 8), 0x01020314u);
  // 4200 bytes of words 1: the first block adds 1024 words and 1234 (R = 104 after it), the
  // second 104 bytes add 24 words (R = 100 ... 8), then R is 0 and no 1234 follows.
  std::string ones;
  for (int i = 0; i < 1050; ++i) ones += fixture::Le32(1);
  EXPECT_EQ(ChecksumOf(ones, 0), 1024u + 1234u + 24u);
  // A last partial word is not summed, though its bytes raise R by 3 so that one more word
  // counts (R = 107 ... 7).
  EXPECT_EQ(ChecksumOf(ones + "\x05\x05\x05", 0), 1024u + 1234u + 25u);
  // The sum wraps at 32 bits.
  EXPECT_EQ(ChecksumOf(Words({0xFFFFFFFF, 0xFFFFFFFF, 0, 0}), 0), 0xFFFFFFFEu);
  EXPECT_EQ(ChecksumOf("", 0), 0u);
}

// With a package end in the header, the stub image (the first 512 bytes) is left out and the
// count runs to the low word of PackageEnd; the high word is not looked at.
TEST(PackageChecksum, ExecutableStartsAt512AndEndsAtThePackageEnd) {
  std::string file = fixture::Stub();  // 512 bytes, filled with 0x90
  for (uint32_t i = 1; i <= 22; ++i) file += fixture::Le32(i);  // 88 bytes up to offset 600
  std::string appended = Words({0x7777, 0x8888});
  PutLe32(reinterpret_cast<uint8_t*>(&file[252]), 600);
  // R = 600 - 8 - 512 = 80: words 1..18 count (R = 76 ... 8), then 1234 is not added.
  uint32_t expected = 18 * 19 / 2;
  EXPECT_EQ(ChecksumOf(file + appended, 8), expected);
  PutLe32(reinterpret_cast<uint8_t*>(&file[248]), 0x12345678);
  EXPECT_EQ(ChecksumOf(file + appended, 8), expected);

  // Without the header field the whole file from offset 0 counts.
  std::string unset = file;
  PutLe32(reinterpret_cast<uint8_t*>(&unset[248]), 0);
  PutLe32(reinterpret_cast<uint8_t*>(&unset[252]), 0);
  uint32_t whole = 0;
  int64_t r = int64_t(unset.size()) - 8;
  for (size_t i = 0; i + 4 <= unset.size(); i += 4) {
    r -= 4;
    if (r > 4) whole += GetLe32(reinterpret_cast<const uint8_t*>(&unset[i]));
  }
  EXPECT_EQ(ChecksumOf(unset, 8), whole);
  EXPECT_NE(whole, expected);
}

TEST(PackageChecksum, LargeFilesAreNotRead) {
  CountingSource large(ChecksumSizeLimit + 1);
  EXPECT_EQ(PackageChecksum(large, TrailerBytes), NoChecksum);
  EXPECT_EQ(large.reads, 0);
  CountingSource huge(uint64_t(5) << 30);
  EXPECT_EQ(PackageChecksum(huge, TrailerBytes), NoChecksum);
  EXPECT_EQ(huge.reads, 0);

  CountingSource atLimit(ChecksumSizeLimit);  // zeros: only the 1234s of the full blocks
  EXPECT_EQ(PackageChecksum(atLimit, 0), 12u * 1234u);
  EXPECT_GT(atLimit.reads, 0);
}

TEST(PackageChecksum, NamedFile) {
  std::string bytes = Words({5, 6, 7, 8, 9, 10});
  std::string path = ::testing::TempDir() + "ondrix_checksum_test.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(PackageChecksum(path, 8), 11u);
  std::remove(path.c_str());
  EXPECT_EQ(PackageChecksum(path, 8), 0u);
}

}  // namespace
