/*
 * Picks the validator that lets a partial download resume. It writes that validator as a one-line
 * record beside the partial file, reads the record back, and judges the server's answer to a
 * resumed request. A strong ETag is preferred to Last-Modified, and weak or malformed values give
 * no validator at all. The chosen value travels in If-Range, so under HTTP rules a server whose
 * file has changed answers with the whole file instead of a range.
 */
#include "inet/resume_validator.h"

#include "inet/content_range.h"
#include "inet/http_status.h"
#include "util/text.h"

namespace {

constexpr std::string_view ETagName = "ETag: ";
constexpr std::string_view DateName = "Last-Modified: ";

// Printable ASCII only: the value goes back into a request header as it is.
bool IsHeaderText(std::string_view text) {
  if (text.empty() || text.size() > ValidatorLimit) return false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  return true;
}

// "..." with no quote inside; "W/..." is weak and excluded by the first character.
bool IsStrongETag(std::string_view etag) {
  // "\"abc\"" is accepted. "W/\"abc\"" fails because its first character is not a quote, and
  // "\"a\"b\"" fails because of the inner quote.
  return etag.size() >= 2 && etag.front() == '"' && etag.back() == '"' &&
         etag.substr(1, etag.size() - 2).find('"') == std::string_view::npos &&
         IsHeaderText(etag);
}

TValidator Make(TValidator::Kind kind, std::string_view value) {
  TValidator v;
  v.kind = kind;
  v.value = std::string(value);
  return v;
}

}  // namespace

TValidator ChooseValidator(std::string_view etag, std::string_view lastModified) {
  // Blanks around the header values are dropped before the checks.
  const std::string tag = Trim(etag), date = Trim(lastModified);
  if (IsStrongETag(tag)) return Make(TValidator::ETag, tag);
  if (IsHeaderText(date)) return Make(TValidator::LastModified, date);
  return {};
}

TValidator ValidatorOfKind(TValidator::Kind kind, std::string_view etag,
                           std::string_view lastModified) {
  // Only the header of the kind that was asked is consulted. An answer that carries the same value
  // under the other header cannot match.
  if (kind == TValidator::ETag) return ChooseValidator(etag, "");
  if (kind == TValidator::LastModified) return ChooseValidator("", lastModified);
  return {};
}

std::string ResumeRecord(const TValidator& validator) {
  switch (validator.kind) {
    case TValidator::ETag: return std::string(ETagName) + validator.value + "\r\n";
    case TValidator::LastModified: return std::string(DateName) + validator.value + "\r\n";
    case TValidator::None: break;
  }
  return "";
}

TValidator ParseResumeRecord(std::string_view record) {
  // The size cap and the CRLF ending are checked before anything is parsed.
  if (record.size() > ResumeRecordLimit || !record.ends_with("\r\n")) return {};
  record.remove_suffix(2);
  TValidator v;
  if (record.starts_with(ETagName))
    v = ChooseValidator(record.substr(ETagName.size()), "");
  else if (record.starts_with(DateName))
    v = ChooseValidator("", record.substr(DateName.size()));
  // Only what ResumeRecord writes: the value exactly, no blanks trimmed away.
  return ResumeRecord(v) == std::string(record) + "\r\n" ? v : TValidator{};
}

std::string ResumeRecordPath(const std::string& partialFile) {
  return partialFile + ResumeRecordSuffix;
}

std::string ResumeRequestHeaders(uint64_t have, const TValidator& validator) {
  // With 1048576 bytes held and the ETag "\"x1\"", the headers are "Range: bytes=1048576-" and
  // "If-Range: \"x1\"", each ended by CRLF. The range is open-ended, so the rest of the file is
  // asked for.
  return "Range: bytes=" + std::to_string(have) + "-\r\nIf-Range: " + validator.value + "\r\n";
}

TResumeVerdict JudgeResumeAnswer(uint32_t status, std::string_view contentRange, uint64_t have,
                                 uint64_t total, const TValidator& asked, std::string_view etag,
                                 std::string_view lastModified) {
  // A 206 continues the partial file only when the validator of the asked kind equals the one
  // sent, and ContinuesPartial accepts the Content-Range against have and total. Any other 206
  // asks again.
  if (status == 206) {
    const bool same = asked.kind != TValidator::None &&
                      ValidatorOfKind(asked.kind, etag, lastModified) == asked;
    return same && ContinuesPartial(status, contentRange, have, total) ? rvContinue : rvAskAgain;
  }
  // Any other 2xx means the server sent the whole file, either because the validator no longer
  // matched or because ranges were ignored. Every other status asks again.
  return IsDownloadStatus(status, false) ? rvWhole : rvAskAgain;
}
