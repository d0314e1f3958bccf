#pragma once
// The auto-update agent is a copy of the stub itself with the trailer's IsAgent byte set. This
// turns the stub's bytes into that copy.
#include <cstddef>
#include <string>

// A tail shorter than this after the package end is a code signature and is left out of the
// copy as it stands (the copy's bytes differ, so the signature would no longer hold anyway).
constexpr size_t AgentSignatureLimit = 10000;

// Cuts the bytes at their PackageEnd when a tail shorter than AgentSignatureLimit follows it,
// then sets the byte just before the trailer's closing size word to 1. A PackageEnd of 0 means
// "not set": the whole file is the package and nothing is cut. A longer tail is kept, and the
// byte set is still the trailer's, not one inside the tail. Fewer than 6 bytes stay as they are.
// When the header names a certificate table in the cut tail, the table is attached again: the
// agent reads its signer from it and installs only updates signed with that signer's key.
void MakeAgentCopy(std::string& data);
