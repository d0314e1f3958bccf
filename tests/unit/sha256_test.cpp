#include "util/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The standard test vectors, including the two-block message and the one of a million "a".
TEST(Sha256, StandardVectors) {
  struct Case {
    std::string message;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnop"
       "qrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(Sha256Of(c.message)), c.hex) << c.message.size();
}

// Pieces of every size around the 64-byte block and the 56-byte padding edge give the digest of
// the whole.
TEST(Sha256, PiecesGiveTheWholeDigest) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += char(i * 7 + 3);
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
    std::string part = message.substr(0, length);
    Sha256Digest whole = Sha256Of(part);
    for (size_t piece : {1u, 3u, 63u, 64u, 100u}) {
      Sha256 hash;
      for (size_t at = 0; at < part.size(); at += piece)
        hash.Update(part.data() + at, std::min(piece, part.size() - at));
      EXPECT_EQ(hash.Final(), whole) << length << " in pieces of " << piece;
    }
  }
}

}  // namespace
