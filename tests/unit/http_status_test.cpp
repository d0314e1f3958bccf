#include "inet/http_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsDownloadStatus, OnlySuccessAndPartialContentWhenARangeWasAsked) {
  struct Case {
    uint32_t code;
    bool rangeAsked;
    bool accepted;
  };
  const Case cases[] = {
      {200, false, true},  {201, false, true},  {299, false, true},  {206, false, false},
      {206, true, true},   {200, true, true},   {0, false, false},   {199, false, false},
      {300, false, false}, {304, false, false}, {404, false, false}, {404, true, false},
      {500, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDownloadStatus(c.code, c.rangeAsked), c.accepted) << c.code << " " << c.rangeAsked;
}

TEST(HttpStatusError, NamesTheStatusAndTheFullAddress) {
  const std::string url = "http://host:81/dir/setup.exe?x=1";
  struct Case {
    uint32_t code;
    std::string reason;
    std::string text;
  };
  const Case cases[] = {
      {404, "Not Found", "404 File Not Found: " + url},
      {404, "", "404 File Not Found: " + url},
      {500, "Internal Server Error", "HTTP 500 Internal Server Error: " + url},
      {403, "", "HTTP 403 Forbidden: " + url},             // no text from the server
      {403, "Go Away", "HTTP 403 Go Away: " + url},         // the server's own text wins
      {599, "", "HTTP 599: " + url},                        // nothing to say: no blank pair
      {206, "", "HTTP 206 Partial Content: " + url},
      {0, "", "HTTP status unknown: " + url},
      // A server's text goes into a message box: markup and control bytes become blanks,
      // and it is cut at 64 characters.
      {500, "<B>bad</B>\r\n", "HTTP 500 B bad /B: " + url},
      {500, std::string(100, 'r'), "HTTP 500 " + std::string(HttpReasonLimit, 'r') + ": " + url},
  };
  for (const Case& c : cases) EXPECT_EQ(HttpStatusError(c.code, c.reason, url), c.text) << c.code;
}

}  // namespace
