#include "package/signer_rules.h"

#include <cstdint>

namespace {

uint32_t Word(const std::string& bytes, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = (value << 8) | uint8_t(bytes[offset + i]);
  return value;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

bool HasCertificateTable(const std::string& head) {
  if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) return false;
  const size_t pe = Word(head, 0x3C, 4);
  const size_t optional = pe + 24;  // "PE\0\0" and the 20-byte file header
  if (pe > head.size() || head.size() - pe < 24 + 2 || head.compare(pe, 4, "PE\0\0", 4) != 0)
    return false;
  const uint32_t magic = Word(head, optional, 2);
  if (magic != 0x10B && magic != 0x20B) return false;
  const size_t countAt = optional + (magic == 0x10B ? 92 : 108);
  const size_t securityAt = countAt + 4 + 4 * 8;  // directory 4 of 8-byte entries
  if (securityAt + 8 > head.size() || Word(head, countAt, 4) < 5) return false;
  return Word(head, securityAt, 4) != 0 && Word(head, securityAt + 4, 4) != 0;
}

std::string SignerRefusalText(TSignerVerdict verdict, const std::string& expected,
                              const std::string& actual, const std::string& detail) {
  std::string text;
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
  text = "<B>Untrusted download</B><P><P>" + text;
  if (verdict != TSignerVerdict::OwnUnreadable)
    text += "<P>Only a file signed by " + Quoted(expected) + " is run.";
  if (!detail.empty()) text += "<P><P>" + detail;
  return text;
}
