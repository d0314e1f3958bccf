#pragma once
// What ties a partial download to the file it is part of: the server's validator (a strong
// ETag, else Last-Modified), kept in a small record beside the partial file and sent back with
// If-Range, so that a server whose file has changed sends the new one whole. Portable: headers
// and the record arrive as plain text.
#include <cstdint>
#include <string>
#include <string_view>

struct TValidator {
  enum Kind { None, ETag, LastModified };
  Kind kind = None;
  std::string value;  // the header's text as the server sent it (trimmed)

  bool operator==(const TValidator&) const = default;
};

constexpr size_t ValidatorLimit = 256;      // longer header texts are not used as validators
constexpr size_t ResumeRecordLimit = 512;   // a longer record is not read
constexpr const char* ResumeRecordSuffix = ".resume";

// A strong ETag when the server sent one, else Last-Modified; None when neither is usable (a
// weak ETag cannot be sent with If-Range, and a text with control characters or beyond the
// limit is no header we send back).
TValidator ChooseValidator(std::string_view etag, std::string_view lastModified);

// The validator of the given kind in a response's headers (None when it carries none usable):
// what a resumed answer is compared with is the kind that was asked with.
TValidator ValidatorOfKind(TValidator::Kind kind, std::string_view etag,
                           std::string_view lastModified);

// The record kept beside a partial file: "ETag: <value>" or "Last-Modified: <value>", CR LF.
std::string ResumeRecord(const TValidator& validator);
// The validator of a record; None for anything that is not exactly such a record.
TValidator ParseResumeRecord(std::string_view record);
// The record's path beside the partial file.
std::string ResumeRecordPath(const std::string& partialFile);

// The request headers that ask for the rest of a file from byte `have` on, only if the server's
// file still has this validator.
std::string ResumeRequestHeaders(uint64_t have, const TValidator& validator);

enum TResumeVerdict {
  rvContinue,  // a 206 with exactly the rest of the file, for the validator asked with
  rvWhole,     // the server sent the whole file (it changed, or it ignores ranges): start over
  rvAskAgain,  // anything else: drop the partial file and ask for the whole file
};

// How to take the answer to a resume request: `status`, `contentRange`, `etag` and
// `lastModified` are the answer's, `asked` the validator sent with If-Range.
TResumeVerdict JudgeResumeAnswer(uint32_t status, std::string_view contentRange, uint64_t have,
                                 uint64_t total, const TValidator& asked, std::string_view etag,
                                 std::string_view lastModified);
