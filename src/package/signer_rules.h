#pragma once
// The portable side of the signer check: the text a person reads when a download is refused.
#include <string>

enum class TSignerVerdict {
  Accepted,       // same signer, digest good (or this program is unsigned)
  Unsigned,       // the file carries no signature
  Changed,        // the file's bytes no longer match its signature
  OtherSigner,    // a valid signature by another key
  Uncheckable,    // the signature could not be checked (unreadable, revoked, distrusted, ...)
  OwnUnreadable,  // this program has a certificate table but its signer cannot be read
};

// The refusal text, naming the signer a download must have (empty for Accepted). actual is the
// download's signer for OtherSigner; detail, when not empty, ends the text after a blank line.
std::string SignerRefusalText(TSignerVerdict verdict, const std::string& expected,
                              const std::string& actual, const std::string& detail);
