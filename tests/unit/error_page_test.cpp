/*
 * Checks how a downloaded body is taken for a server's error page and how the download error text
 * is chosen. LooksLikeHttpErrorPage looks at the first 1000 bytes only. ExplainDownloadErrorText
 * picks either the 404 explanation or the caller's default, and may append a hint.
 */
#include "inet/error_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PageCase {
  const char* name;
  std::string data;
  bool expected;
};

TEST(HttpErrorPage, RecognisesHtmlAndTitlesWith404) {
  // This page is 34 bytes: after 966 bytes of padding it ends at byte 1000 and is found, after 967
  // it ends at 1001 and is not.
  const std::string page = "<HTML><HEAD><TITLE>Welcome</TITLE>";
  const char binary[] = "MZ\x90\0\x03\0\0\0 404 <TITLE PE\0\0";
  // A body counts as a page when HTML, HEAD and TITLE tags come in that order, or when a closed
  // title holds 404. Tags match in any letter case.
  const PageCase cases[] = {
      {"server 404 page", "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY></BODY>", true},
      {"404 title without html and head", "junk<title>Error 404</Title>junk", true},
      {"any html page", "<html>\r\n<head>\r\n<title>Index of /</title>", true},
      {"tags out of order", "<HTML><TITLE>x</TITLE><HEAD>", false},
      {"404 before the title", "404 <TITLE>x</TITLE>", false},
      {"404 after the title", "<TITLE>page</TITLE> 404", false},
      {"title never closed", "<TITLE>404 Not Found", false},
      {"empty", "", false},
      {"binary data", std::string(binary, sizeof(binary) - 1), false},
      {"markers end at byte 1000", std::string(1000 - page.size(), 'x') + page, true},
      {"markers beyond byte 1000", std::string(1001 - page.size(), 'x') + page, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeHttpErrorPage(c.data), c.expected) << c.name;
}

struct ExplainCase {
  const char* name;
  bool isErrorPage;
  const char* data;
  const char* defaultText;
  bool iisHint;
  std::string expected;
};

TEST(ExplainDownloadError, DefaultOr404ExplanationWithOptionalHint) {
  const std::string url = "http://127.0.0.1:8080/dir/setup.exe";
  const std::string notFound =
      "<B>404 File Not Found...</B><P><P>URL:  http://127.0.0.1:8080/dir/setup.exe."
      "<P><P>Please make sure the file is available and access is allowed to this file.";
  const std::string hint =
      "<P><P>If you are using an IIS webserver you must define appropriate MIME-Types.";
  // The explanation depends only on the page flag and the URL. The hint is appended when asked for
  // and the data holds IIS in any letter case, even after an empty default for data that is no
  // page.
  const ExplainCase cases[] = {
      {"not a page: default", false, "", "Bad Secret Token!", false, "Bad Secret Token!"},
      {"page: explanation", true, "<html>", "Bad Secret Token!", false, notFound},
      {"page from IIS with hint", true, "Server: Microsoft-IIS/6.0", "x", true, notFound + hint},
      {"IIS in any case", true, "powered by iis", "x", true, notFound + hint},
      {"hint not asked for", true, "IIS", "x", false, notFound},
      {"hint without a page follows the default", false, "IIS", "", true, hint},
      {"hint asked for, no IIS", true, "Apache", "x", true, notFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExplainDownloadErrorText(c.isErrorPage, c.data, url, c.defaultText, c.iisHint),
              c.expected)
        << c.name;
  }
}

}  // namespace
