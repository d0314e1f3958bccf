#pragma once
// The portable side of the signer check: the text a person reads when a download is refused.
#include <cstdint>
#include <string>

enum class TSignerVerdict {
  Accepted,       // same signer, digest good (or this program is unsigned)
  Unsigned,       // the file carries no signature
  Changed,        // the file's bytes no longer match its signature
  OtherSigner,    // a valid signature by another key
  Uncheckable,    // the signature could not be checked (unreadable, revoked, distrusted, ...)
  OwnUnreadable,  // this program has a certificate table but its signer cannot be read
};

// What the system's trust verdict on a file's signature (the result of its trust check) means
// here. Only a good signature, or one whose chain merely ends at a root this system does not
// trust, is accepted: the signer's key is compared with our own afterwards, so the root adds
// nothing. Every other code refuses, those not listed here as well (a distrusted or revoked
// certificate, an unknown provider, a code newer than this program).
TSignerVerdict TrustCodeVerdict(uint32_t code);

// The refusal text, naming the signer a download must have (empty for Accepted). actual is the
// download's signer for OtherSigner; detail, when not empty, ends the text after a blank line.
std::string SignerRefusalText(TSignerVerdict verdict, const std::string& expected,
                              const std::string& actual, const std::string& detail);
