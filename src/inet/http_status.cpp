/*
 * Decides which final status codes a download accepts and turns any other code into one line
 * naming the code, a reason and the URL. The reason is the server's own status text after
 * cleaning, or the built-in phrase for the code when cleaning leaves nothing.
 */
#include "inet/http_status.h"

#include "util/text.h"

namespace {

std::string_view UsualReason(uint32_t code) {
  switch (code) {
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 407: return "Proxy Authentication Required";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

// A server's text goes into a message box: no control or markup bytes, and not too long.
std::string CleanReason(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, HttpReasonLimit)) {
    auto u = static_cast<unsigned char>(c);
    // Control bytes, non-ASCII bytes and angle brackets become blanks rather than vanishing.
    // "Not\tFound" reads "Not Found", and Trim then drops blanks at either end.
    out += (u < 0x20 || u > 0x7E || c == '<' || c == '>') ? ' ' : c;
  }
  return Trim(out);
}

}  // namespace

bool IsDownloadStatus(uint32_t code, bool rangeAsked) {
  // A 206 without a Range request would be a partial body taken for the whole file.
  if (code == 206) return rangeAsked;
  return code >= 200 && code <= 299;
}

std::string HttpStatusError(uint32_t code, std::string_view serverReason, const std::string& url) {
  if (code == 404) return "404 File Not Found: " + url;
  if (code == 0) return "HTTP status unknown: " + url;
  std::string reason = CleanReason(serverReason);
  // A 503 with no server text gives "HTTP 503 Service Unavailable: " plus the URL. A code without
  // a phrase, such as 418, gives "HTTP 418: " plus the URL.
  if (reason.empty()) reason = UsualReason(code);
  std::string text = "HTTP ";
  text += std::to_string(code);
  if (!reason.empty()) text.append(" ").append(reason);
  return text.append(": ").append(url);
}
