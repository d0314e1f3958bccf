#pragma once
// The portable side of the signer check: whether an executable's header names a certificate
// table, and the text a person reads when a download is refused.
#include <cstddef>
#include <string>

// Bytes from the start of a file that hold any header HasCertificateTable reads.
constexpr size_t PeHeaderBytes = 4096;

// True when the bytes start a PE image (PE32 or PE32+) whose security directory is not empty:
// the file carries an Authenticode certificate table. Short or malformed headers give false.
bool HasCertificateTable(const std::string& head);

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
