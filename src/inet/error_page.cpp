/*
 * Recognises an HTML page by finding tag sequences, in order, within the first 1000 bytes, and
 * builds the message-box text that explains a failed download.
 */
#include "inet/error_page.h"

#include <initializer_list>

#include "util/text.h"

namespace {

// True when every needle occurs in order, each one after the end of the one before.
bool InOrder(std::string_view hay, std::initializer_list<std::string_view> needles) {
  size_t from = 0;
  for (std::string_view needle : needles) {
    size_t at = FindText(hay, needle, from);
    if (at == std::string_view::npos) return false;
    // The next needle is searched only after the end of this match, so two needles never share
    // characters.
    from = at + needle.size();
  }
  return true;
}

}  // namespace

bool LooksLikeHttpErrorPage(std::string_view data) {
  std::string_view head = data.substr(0, HttpErrorPageProbeBytes);
  return InOrder(head, {"<TITLE", "404", "</TITLE>"}) ||
         InOrder(head, {"<HTML>", "<HEAD>", "<TITLE>", "</TITLE>"});
}

std::string ExplainDownloadErrorText(bool isErrorPage, std::string_view data,
                                     const std::string& url, const std::string& defaultText,
                                     bool iisHint) {
  std::string text = defaultText;
  if (isErrorPage) {
    text = "<B>404 File Not Found...</B><P><P>URL:  " + url + "." +
           "<P><P>Please make sure the file is available and access is allowed to this file.";
  }
  // The IIS hint looks at all of data, not only the probed head, and is appended to either text.
  if (iisHint && ContainsText(data, "IIS")) {
    text += "<P><P>If you are using an IIS webserver you must define appropriate MIME-Types.";
  }
  return text;
}
