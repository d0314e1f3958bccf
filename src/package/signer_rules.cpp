/*
 * Maps the result code of the system's trust check to a signer verdict, and turns a verdict into
 * the refusal text shown to the person. The two functions share only the TSignerVerdict enum, and
 * the text is built with <B> and <P> tags.
 */
#include "package/signer_rules.h"

namespace {

// The trust codes named here (winerror.h).
constexpr uint32_t TrustOk = 0;
constexpr uint32_t CertUntrustedRoot = 0x800B0109;    // CERT_E_UNTRUSTEDROOT
constexpr uint32_t CertChaining = 0x800B010A;         // CERT_E_CHAINING
constexpr uint32_t TrustNoSignature = 0x800B0100;     // TRUST_E_NOSIGNATURE
constexpr uint32_t TrustSubjectUnknown = 0x800B0003;  // TRUST_E_SUBJECT_FORM_UNKNOWN
constexpr uint32_t TrustBadDigest = 0x80096010;       // TRUST_E_BAD_DIGEST

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

TSignerVerdict TrustCodeVerdict(uint32_t code) {
  // Codes are compared as unsigned 32-bit values, so a LONG result must be cast first: -2146762487
  // cast becomes 0x800B0109 and is accepted.
  switch (code) {
    case TrustOk:
    case CertUntrustedRoot:
    case CertChaining:
      return TSignerVerdict::Accepted;
    case TrustNoSignature:
    case TrustSubjectUnknown:
      return TSignerVerdict::Unsigned;
    case TrustBadDigest:
      return TSignerVerdict::Changed;
    default:
      return TSignerVerdict::Uncheckable;
  }
}

std::string SignerRefusalText(TSignerVerdict verdict, const std::string& expected,
                              const std::string& actual, const std::string& detail) {
  std::string text;
  // Accepted returns at once with empty text, so it gets no heading and no signer line.
  switch (verdict) {
    case TSignerVerdict::Accepted: return "";
    case TSignerVerdict::Unsigned: text = "The downloaded file is not signed."; break;
    case TSignerVerdict::Changed:
      text = "The downloaded file was changed after it was signed.";
      break;
    case TSignerVerdict::OtherSigner:
      // A name is no proof: another key may carry the same one.
      text = actual == expected ? "The downloaded file is signed with another key named " +
                                      Quoted(actual) + "."
                                : "The downloaded file is signed by " + Quoted(actual) + ".";
      break;
    case TSignerVerdict::Uncheckable:
      text = "The signature of the downloaded file cannot be checked.";
      break;
    case TSignerVerdict::OwnUnreadable:
      text = "The signature of this program cannot be read, so no download can be trusted.";
      break;
  }
  // Every refusal text starts with the same heading, then two paragraph breaks.
  text = "<B>Untrusted download</B><P><P>" + text;
  // The signer line is left out for OwnUnreadable, where expected is empty because this program's
  // own signer could not be read.
  if (verdict != TSignerVerdict::OwnUnreadable)
    text += "<P>Only a file signed by " + Quoted(expected) + " is run.";
  // detail follows a blank line, so the error or code text stays apart from the sentences above
  // it.
  if (!detail.empty()) text += "<P><P>" + detail;
  return text;
}
