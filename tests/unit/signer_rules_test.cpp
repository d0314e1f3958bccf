/*
 * Checks three pieces of the signer checks. HasCertificateTable reads a PE header's security
 * directory from raw bytes, SignerRefusalText builds the refusal message for a verdict, and
 * TrustCodeVerdict maps a trust-check result code to a verdict. PeHead builds headers field by
 * field, so each case can break one field, cut the bytes short or point e_lfanew away. The verdict
 * tests list the codes that pass or name a cause, then sweep whole code ranges so that every other
 * code is shown to refuse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "package/certificate_table.h"
#include "package/signer_rules.h"

namespace {

// Writes value little-endian into size bytes at offset; the buffer must already be long enough.
void PutWord(std::string& bytes, size_t offset, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// A minimal PE header: "MZ", e_lfanew, "PE\0\0", a file header and an optional header of the
// given magic whose security directory is (offset, size).
std::string PeHead(uint32_t magic, uint32_t offset, uint32_t size, uint32_t directories = 16,
                   uint32_t peAt = 256) {
  // All fields land well inside 1024 bytes: for PE32+ the security size ends at byte 432.
  std::string head(1024, '\0');
  head[0] = 'M';
  head[1] = 'Z';
  PutWord(head, 0x3C, peAt, 4);
  head.replace(peAt, 4, std::string("PE\0\0", 4));
  // The optional header follows the 4-byte signature and the 20-byte file header, hence 24.
  const size_t optional = peAt + 24;
  PutWord(head, optional, magic, 2);
  // The directory count sits 92 bytes into a PE32 optional header and 108 into PE32+; any other
  // magic is laid out as PE32.
  const size_t countAt = optional + (magic == 0x20B ? 108 : 92);
  PutWord(head, countAt, directories, 4);
  // Directory entries of 8 bytes follow the count; the security entry is the fifth, at 32, and its
  // size is four bytes later.
  PutWord(head, countAt + 4 + 32, offset, 4);
  PutWord(head, countAt + 4 + 36, size, 4);
  return head;
}

}  // namespace

TEST(HasCertificateTable, ReadsTheSecurityDirectory) {
  struct Case {
    const char* name;
    std::string head;
    bool expected;
  };
  std::string noMz = PeHead(0x10B, 0x9000, 0x500);
  noMz[0] = 'X';
  std::string noPe = PeHead(0x10B, 0x9000, 0x500);
  noPe[256] = 'X';
  // The cut at 412 bytes keeps the PE32 security offset (bytes 408 to 411) but drops its size, and
  // four directories end before the security entry.
  const Case cases[] = {
      {"PE32 signed", PeHead(0x10B, 0x9000, 0x500), true},
      {"PE32+ signed", PeHead(0x20B, 0x9000, 0x500), true},
      {"PE32 unsigned", PeHead(0x10B, 0, 0), false},
      {"size without offset", PeHead(0x10B, 0, 0x500), false},
      {"offset without size", PeHead(0x10B, 0x9000, 0), false},
      {"only four directories", PeHead(0x10B, 0x9000, 0x500, 4), false},
      {"unknown optional header", PeHead(0x107, 0x9000, 0x500), false},
      {"no MZ", noMz, false},
      {"no PE signature", noPe, false},
      {"PE header past the bytes", PeHead(0x10B, 0x9000, 0x500).substr(0, 200), false},
      {"security entry cut off", PeHead(0x10B, 0x9000, 0x500).substr(0, 256 + 24 + 96 + 36), false},
      {"e_lfanew far away",
       PeHead(0x10B, 0x9000, 0x500, 16, 256).replace(0x3C, 4, "\xFF\xFF\xFF\xFF"), false},
      {"empty", std::string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasCertificateTable(c.head), c.expected) << c.name;
}

// The accepted verdict gives no text; each refusal names the expected signer, and unsigned or
// changed files also say which of the two applies.
TEST(SignerRefusalText, NamesTheExpectedSigner) {
  const std::string expected = "Vendor Ltd";
  EXPECT_EQ(SignerRefusalText(TSignerVerdict::Accepted, expected, "", ""), "");
  for (TSignerVerdict v : {TSignerVerdict::Unsigned, TSignerVerdict::Changed,
                           TSignerVerdict::OtherSigner, TSignerVerdict::Uncheckable}) {
    std::string text = SignerRefusalText(v, expected, "Someone Else", "");
    EXPECT_NE(text.find("Only a file signed by \"Vendor Ltd\" is run."), std::string::npos) << text;
  }
  EXPECT_NE(SignerRefusalText(TSignerVerdict::Unsigned, expected, "", "").find("is not signed"),
            std::string::npos);
  EXPECT_NE(SignerRefusalText(TSignerVerdict::Changed, expected, "", "").find("changed after"),
            std::string::npos);
}

// A signer with the expected name but a different key is told apart from a signer with a different
// name.
TEST(SignerRefusalText, TellsOtherSignersApartEvenUnderTheSameName) {
  EXPECT_NE(SignerRefusalText(TSignerVerdict::OtherSigner, "A", "B", "").find("signed by \"B\""),
            std::string::npos);
  EXPECT_NE(
      SignerRefusalText(TSignerVerdict::OtherSigner, "A", "A", "").find("another key named \"A\""),
      std::string::npos);
}

// A detail is appended last, after two paragraph marks; the verdict for an unreadable own program
// leaves out the expected-signer sentence.
TEST(SignerRefusalText, DetailEndsTheText) {
  std::string text = SignerRefusalText(TSignerVerdict::Uncheckable, "A", "", "Code 0x80096004");
  const std::string tail = ".<P><P>Code 0x80096004";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  std::string own = SignerRefusalText(TSignerVerdict::OwnUnreadable, "", "", "");
  EXPECT_EQ(own.find("Only a file"), std::string::npos);
  EXPECT_NE(own.find("this program cannot be read"), std::string::npos);
}

// Success and the untrusted-root and chaining codes pass; no signature or an unknown subject form
// means unsigned, and a bad digest means changed. Every other code, neighbours of accepted codes
// included, is uncheckable.
TEST(TrustCodeVerdict, OnlyTheListedCodesPassAndEveryOtherRefuses) {
  struct Case {
    const char* name;
    uint32_t code;
    TSignerVerdict expected;
  };
  const Case cases[] = {
      {"good", 0, TSignerVerdict::Accepted},
      {"CERT_E_UNTRUSTEDROOT", 0x800B0109, TSignerVerdict::Accepted},
      {"CERT_E_CHAINING", 0x800B010A, TSignerVerdict::Accepted},
      {"TRUST_E_NOSIGNATURE", 0x800B0100, TSignerVerdict::Unsigned},
      {"TRUST_E_SUBJECT_FORM_UNKNOWN", 0x800B0003, TSignerVerdict::Unsigned},
      {"TRUST_E_BAD_DIGEST", 0x80096010, TSignerVerdict::Changed},
      {"TRUST_E_EXPLICIT_DISTRUST", 0x800B0111, TSignerVerdict::Uncheckable},
      {"CERT_E_REVOKED", 0x800B010C, TSignerVerdict::Uncheckable},
      {"CERT_E_EXPIRED", 0x800B0101, TSignerVerdict::Uncheckable},
      {"CERT_E_UNTRUSTEDTESTROOT", 0x800B010D, TSignerVerdict::Uncheckable},
      {"CERT_E_WRONG_USAGE", 0x800B0110, TSignerVerdict::Uncheckable},
      {"TRUST_E_SUBJECT_NOT_TRUSTED", 0x800B0004, TSignerVerdict::Uncheckable},
      {"TRUST_E_PROVIDER_UNKNOWN", 0x800B0001, TSignerVerdict::Uncheckable},
      {"TRUST_E_FAIL", 0x800B010B, TSignerVerdict::Uncheckable},
      {"CRYPT_E_SECURITY_SETTINGS", 0x80092026, TSignerVerdict::Uncheckable},
      {"CRYPT_E_FILE_ERROR", 0x80092003, TSignerVerdict::Uncheckable},
      {"E_ACCESS_DENIED", 0x80070005, TSignerVerdict::Uncheckable},
      {"a positive code", 1, TSignerVerdict::Uncheckable},
      {"a code next to an accepted one", 0x800B0108, TSignerVerdict::Uncheckable},
      {"all bits set", 0xFFFFFFFF, TSignerVerdict::Uncheckable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrustCodeVerdict(c.code), c.expected) << c.name;
}

// Every code of the ranges the trust check answers from (its own facility, the certificate and
// message facility, system errors as results, plain status values) is swept: only the codes
// listed above may pass or tell an unsigned or changed file, so a code added to the accepted
// ones by mistake (a failed revocation check, 0x800B010E, say) shows here.
TEST(TrustCodeVerdict, SweptRangesRefuseEveryCodeThatIsNotListed) {
  // The same six codes that do not map to Uncheckable in the table above.
  struct Listed {
    uint32_t code;
    TSignerVerdict verdict;
  };
  const Listed listed[] = {
      {0x00000000, TSignerVerdict::Accepted},  {0x800B0109, TSignerVerdict::Accepted},
      {0x800B010A, TSignerVerdict::Accepted},  {0x800B0100, TSignerVerdict::Unsigned},
      {0x800B0003, TSignerVerdict::Unsigned},  {0x80096010, TSignerVerdict::Changed},
  };
  // Five ranges of 65536 codes, 327680 in all.
  const std::pair<uint32_t, uint32_t> ranges[] = {
      {0x800B0000, 0x800BFFFF},  // FACILITY_CERT: trust and certificate chain codes
      {0x80090000, 0x8009FFFF},  // FACILITY_SECURITY: cryptography and message codes
      {0x80070000, 0x8007FFFF},  // system errors as results
      {0x00000000, 0x0000FFFF},  // success and plain status values
      {0xFFFF0000, 0xFFFFFFFF},
  };
  for (auto [first, last] : ranges) {
    // A 64-bit counter, since a 32-bit one would wrap after 0xFFFFFFFF and the last range would
    // never end.
    for (uint64_t code = first; code <= last; ++code) {
      TSignerVerdict expected = TSignerVerdict::Uncheckable;
      for (const Listed& l : listed)
        if (l.code == code) expected = l.verdict;
      // ASSERT ends the test at the first wrong code instead of printing thousands of failures.
      ASSERT_EQ(TrustCodeVerdict(uint32_t(code)), expected) << std::hex << code;
    }
  }
}
