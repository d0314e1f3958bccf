#pragma once
// The Authenticode certificate table of an executable: where its header says it lies, and how a
// copy of the stub (the agent) carries it on, so that the copy still names the signer whose key
// it pins downloads to. The copy's bytes differ from the signed ones, so its own signature no
// longer holds; only the signer's certificate is read from it.
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes from the start of a file that hold any header read here.
constexpr size_t PeHeaderBytes = 4096;
// A certificate table larger than this is not carried on (a signature with its chain and time
// stamp takes some ten kilobytes).
constexpr uint32_t MaxCertificateTable = 1024 * 1024;

struct TCertificateTable {
  uint32_t offset = 0;  // file offset (the security directory holds a file offset, not an RVA)
  uint32_t size = 0;
};

// The security directory of a PE32 or PE32+ header; {0, 0} for none, short or malformed bytes.
TCertificateTable CertificateTableOf(const std::string& head);
// True when the header names a certificate table: the file carries an Authenticode signature.
bool HasCertificateTable(const std::string& head);

// Appends table after image, which ends with its package's trailer: pads to the 8-byte boundary
// the format requires, records the trailer's end as PackageEnd (so the package is still found)
// and points the security directory at the table. False, and image unchanged, when the header
// has no security directory or the table is empty or too large.
bool AttachCertificateTable(std::string& image, const std::string& table);
