#pragma once
// What an opened HTTP request's headers say, and the HEAD request that asks for them without a
// transfer.
#include <windows.h>

#include <cstdint>
#include <string>

#include "inet/download_rules.h"
#include "inet/wininet_binding_win32.h"
#include "util/unique_any_win32.h"

using UniqueHinternet = unique_any<HINTERNET, InetCloseHandle>;

uint32_t QueryStatusCode(HINTERNET request);       // 0 when none can be read
uint32_t QueryContentLength(HINTERNET request);    // UnknownContentLength when absent
uint32_t QueryLastModified(HINTERNET request);     // packed local file date-time; 0 when absent
std::string QueryContentRange(HINTERNET request);  // empty when absent
std::string QueryETag(HINTERNET request);          // empty when absent
std::string QueryLastModifiedText(HINTERNET request);  // the header's text; empty when absent
// Empty when `code` is one a download accepts (see IsDownloadStatus); otherwise the text that
// names the status and url.
std::string StatusError(HINTERNET request, uint32_t code, bool rangeAsked, const std::string& url);

// What a HEAD request learnt about a file.
struct THeadAnswer {
  bool answered = false;  // a response came back
  uint32_t status = 0;
  uint32_t length = UnknownContentLength;
  uint32_t fileDate = 0;
  std::string etag, lastModified;  // the headers' texts, empty when absent
  std::string statusError;  // for a status outside 200-299

  bool HasLength() const {
    return answered && statusError.empty() && length != UnknownContentLength;
  }
};

// HEAD for an http or https URL through an Internet handle of the given agent name; nothing is
// answered for a URL of another form or a server that cannot be reached.
THeadAnswer AskHead(const char* agent, const std::string& url);
