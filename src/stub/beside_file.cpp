/*
 * Signed stubs require the file's signer check; unsigned ones require not being elevated.
 */
#include "stub/beside_file.h"

bool UseFileBesideStub(bool stubSigned, bool fileSignerOk, bool elevated) {
  return stubSigned ? fileSignerOk : !elevated;
}
