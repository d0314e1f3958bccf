#include "stub/beside_file.h"

#include <gtest/gtest.h>

namespace {

struct BesideCase {
  bool stubSigned, fileSignerOk, elevated, used;
};

TEST(BesideFile, SignerOrNoElevationDecides) {
  const BesideCase cases[] = {
      // A signed stub: the signer check alone decides, elevated or not.
      {true, true, true, true},
      {true, true, false, true},
      {true, false, true, false},
      {true, false, false, false},
      // An unsigned stub (no signer to check against): only when it is not elevated.
      {false, false, false, true},
      {false, false, true, false},
      // A "passed" check means nothing without a signer of our own to compare with.
      {false, true, true, false},
      {false, true, false, true},
  };
  for (const BesideCase& c : cases)
    EXPECT_EQ(UseFileBesideStub(c.stubSigned, c.fileSignerOk, c.elevated), c.used)
        << "signed=" << c.stubSigned << " signerOk=" << c.fileSignerOk
        << " elevated=" << c.elevated;
}

}  // namespace
