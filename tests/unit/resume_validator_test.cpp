/*
 * Checks how a resumed download picks and checks its validator. ChooseValidator takes a strong
 * ETag or else Last-Modified from the first answer. ResumeRecord and ParseResumeRecord store that
 * choice as one header line in a file named after the partial file. ResumeRequestHeaders asks for
 * the rest with Range and If-Range, and JudgeResumeAnswer reads the reply to decide whether to
 * continue, take the whole file or ask again. Each step takes the TValidator the previous one
 * produced.
 */
#include "inet/resume_validator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const Date = "Sun, 13 Dec 2026 10:00:00 GMT";

TValidator V(TValidator::Kind kind, const std::string& value) {
  TValidator v;
  v.kind = kind;
  v.value = value;
  return v;
}

TEST(ResumeValidator, StrongETagElseLastModifiedElseNone) {
  // An ETag is taken only when, after trimming blanks, it is a quoted string with no quote inside;
  // anything else falls back to Last-Modified. A value holding CR or LF, or longer than
  // ValidatorLimit, is refused outright. The quoted case of ValidatorLimit letters is
  // ValidatorLimit + 2 characters long.
  struct Case {
    std::string etag, lastModified;
    TValidator expected;
  } cases[] = {
      {"\"abc\"", Date, V(TValidator::ETag, "\"abc\"")},
      {"  \"abc\" ", "", V(TValidator::ETag, "\"abc\"")},
      {"W/\"abc\"", Date, V(TValidator::LastModified, Date)},  // weak: not for If-Range
      {"abc", Date, V(TValidator::LastModified, Date)},        // not quoted
      {"\"a\"b\"", Date, V(TValidator::LastModified, Date)},   // a quote inside
      {"", Date, V(TValidator::LastModified, Date)},
      {"", "", {}},
      {"W/\"abc\"", "", {}},
      {"\"a\r\nX-Evil: 1\"", "", {}},                          // no header is smuggled back
      {"", "Sun\r\nX: 1", {}},
      {"\"" + std::string(ValidatorLimit, 'a') + "\"", "", {}},  // beyond the bound
      {"", std::string(ValidatorLimit + 1, 'a'), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseValidator(c.etag, c.lastModified), c.expected)
        << c.etag << "|" << c.lastModified;
  }
}

TEST(ResumeValidator, RecordRoundTripsAndRefusesAnythingElse) {
  for (const TValidator& v : {V(TValidator::ETag, "\"5f-3a\""), V(TValidator::LastModified, Date)})
    EXPECT_EQ(ParseResumeRecord(ResumeRecord(v)), v) << v.value;
  EXPECT_EQ(ResumeRecord({}), "");
  EXPECT_EQ(ResumeRecord(V(TValidator::ETag, "\"x\"")), "ETag: \"x\"\r\n");
  // Parsing accepts exactly the text ResumeRecord writes: one line ending in CRLF, the header name
  // in its own case, one blank after the colon, and a strong tag within ResumeRecordLimit.
  // Anything else yields kind None.
  const std::string refused[] = {
      "",
      "ETag: \"x\"",                          // no line end: cut short
      "ETag: W/\"x\"\r\n",                    // weak
      "ETag:  \"x\"\r\n",                     // not as written
      "etag: \"x\"\r\n",
      "Last-Modified: \r\n",
      "Last-Modified: " + std::string(Date) + "\r\nETag: \"x\"\r\n",  // two lines
      "Size: 12\r\n",
      "ETag: \"" + std::string(ResumeRecordLimit, 'a') + "\"\r\n",  // beyond the bound
  };
  for (const std::string& record : refused)
    EXPECT_EQ(ParseResumeRecord(record).kind, TValidator::None) << record;
  EXPECT_EQ(ResumeRecordPath("C:\\a\\setup.exe.123"), "C:\\a\\setup.exe.123.resume");
}

TEST(ResumeValidator, RequestAsksForTheRestIfTheValidatorHolds) {
  EXPECT_EQ(ResumeRequestHeaders(3000, V(TValidator::ETag, "\"v1\"")),
            "Range: bytes=3000-\r\nIf-Range: \"v1\"\r\n");
  EXPECT_EQ(ResumeRequestHeaders(1, V(TValidator::LastModified, Date)),
            std::string("Range: bytes=1-\r\nIf-Range: ") + Date + "\r\n");
}

TEST(ResumeValidator, ContinuesOnlyOnA206ForTheValidatorAsked) {
  const TValidator tag = V(TValidator::ETag, "\"v1\"");
  const TValidator date = V(TValidator::LastModified, Date);
  // This range matches the offset 3000 and length 10000 passed below: bytes 3000-9999 of 10000.
  const char* rest = "bytes 3000-9999/10000";
  struct Case {
    const char* what;
    uint32_t status;
    const char* range;
    TValidator asked;
    const char* etag;
    const char* lastModified;
    TResumeVerdict expected;
  } cases[] = {
      {"same etag", 206, rest, tag, "\"v1\"", Date, rvContinue},
      {"same date", 206, rest, date, "", Date, rvContinue},
      {"date asked, etag sent too", 206, rest, date, "\"v9\"", Date, rvContinue},
      {"other etag", 206, rest, tag, "\"v2\"", Date, rvAskAgain},
      {"206 without validator", 206, rest, tag, "", "", rvAskAgain},
      {"206 with the date only", 206, rest, tag, "", Date, rvAskAgain},
      {"other date", 206, rest, date, "", "Mon, 14 Dec 2026 10:00:00 GMT", rvAskAgain},
      {"other part", 206, "bytes 0-9999/10000", tag, "\"v1\"", "", rvAskAgain},
      {"other length", 206, "bytes 3000-10999/11000", tag, "\"v1\"", "", rvAskAgain},
      {"nothing asked", 206, rest, {}, "", "", rvAskAgain},
      {"changed: whole file", 200, "", tag, "\"v2\"", "", rvWhole},
      {"ranges ignored", 200, "", tag, "\"v1\"", "", rvWhole},
      {"past the end", 416, "bytes */10000", tag, "\"v1\"", "", rvAskAgain},
      {"server error", 503, "", tag, "", "", rvAskAgain},
  };
  // Only a 206 with that exact range and the asked validator unchanged continues. When a date was
  // asked only the date is compared, so an extra ETag does not matter. A 200 means the whole file
  // comes again, and every other reply, 416 included, asks again.
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeResumeAnswer(c.status, c.range, 3000, 10000, c.asked, c.etag, c.lastModified),
              c.expected)
        << c.what;
  }
}

}  // namespace
