#include "package/signer_rules.h"

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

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
