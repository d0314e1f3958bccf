/*
 * Reads the headers of an opened WinINet request into plain values and strings, and sends a HEAD
 * request built from a split URL. Each query asks InetQueryInfo for one header and falls back to a
 * fixed value (0, UnknownContentLength or an empty string) when the call fails. AskHead opens its
 * own Internet, connection and request handles. UniqueHinternet closes them on every return path.
 * The answer is filled in only after the request has been sent.
 */
#include "inet/http_query_win32.h"

#include "inet/http_status.h"
#include "inet/resume_validator.h"

namespace {

// Transfers and probes bypass the system's URL cache (see http_client_win32.cpp).
constexpr DWORD HeadFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// The buffer holds limit bytes and the call is offered one less. A failed call, or a reported
// length of limit or more, gives an empty string, so a value is never returned cut short.
std::string QueryText(HINTERNET request, DWORD info, size_t limit) {
  std::string text(limit, '\0');
  DWORD length = DWORD(limit - 1);
  if (!InetQueryInfo(request, info, text.data(), &length) || length >= limit) return "";
  text.resize(length);
  return text;
}

// The host, port and path-with-query of an http or https URL; false for anything else.
bool SplitHttpUrl(const std::string& url, std::string& host, INTERNET_PORT& port,
                  std::string& object, bool& secure) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof(parts);
  // These lengths are nonzero and the pointers are null, which in the URL-cracking convention asks
  // for pointers into url itself. That is why each part is copied with its length rather than as a
  // terminated string.
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  if (!InetCrackUrl(url, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (!parts.lpszHostName || parts.dwHostNameLength == 0) return false;
  host.assign(parts.lpszHostName, parts.dwHostNameLength);
  port = parts.nPort;
  object.assign(parts.lpszUrlPath ? parts.lpszUrlPath : "", parts.dwUrlPathLength);
  // The extra info is the query part, so "/dl/file.zip" and "?v=2" give the object
  // "/dl/file.zip?v=2".
  if (parts.lpszExtraInfo) object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object = "/";
  secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return true;
}

}  // namespace

uint32_t QueryStatusCode(HINTERNET request) {
  DWORD code = 0;
  DWORD size = sizeof(code);
  if (!InetQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size))
    return 0;
  return code;
}

uint32_t QueryContentLength(HINTERNET request) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (!InetQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &size))
    return UnknownContentLength;
  return value;
}

// The value is the local time packed as a DOS date in the high 16 bits and a DOS time in the low
// 16. Any failed conversion gives 0, including a date that the DOS format cannot hold.
uint32_t QueryLastModified(HINTERNET request) {
  SYSTEMTIME st{};
  DWORD size = sizeof(st);
  if (!InetQueryInfo(request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &st, &size))
    return 0;
  FILETIME utc{}, local{};
  WORD date = 0, time = 0;
  if (!SystemTimeToFileTime(&st, &utc) || !FileTimeToLocalFileTime(&utc, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  return (static_cast<uint32_t>(date) << 16) | time;
}

std::string QueryContentRange(HINTERNET request) {
  return QueryText(request, HTTP_QUERY_CONTENT_RANGE, 256);
}

std::string QueryETag(HINTERNET request) {
  // The buffer is two bytes above ValidatorLimit, so an over-long tag comes back either empty or
  // longer than ValidatorLimit. ChooseValidator refuses both.
  return QueryText(request, HTTP_QUERY_ETAG, ValidatorLimit + 2);
}

std::string QueryLastModifiedText(HINTERNET request) {
  return QueryText(request, HTTP_QUERY_LAST_MODIFIED, ValidatorLimit + 2);
}

std::string StatusError(HINTERNET request, uint32_t code, bool rangeAsked, const std::string& url) {
  // rangeAsked decides whether 206 counts as success. AskHead passes false, so a 206 answer to
  // HEAD becomes an error.
  if (IsDownloadStatus(code, rangeAsked)) return "";
  return HttpStatusError(code, QueryText(request, HTTP_QUERY_STATUS_TEXT, 256), url);
}

THeadAnswer AskHead(const char* agent, const std::string& url) {
  THeadAnswer answer;
  std::string host, object;
  INTERNET_PORT port = 0;
  bool secure = false;
  UniqueHinternet internet(InetOpen(agent));
  if (!internet || !SplitHttpUrl(url, host, port, object, secure)) return answer;
  UniqueHinternet connection(InetConnect(internet.get(), host, port));
  if (!connection) return answer;
  DWORD flags = HeadFlags | (secure ? INTERNET_FLAG_SECURE : 0);
  UniqueHinternet request(InetOpenRequest(connection.get(), "HEAD", object, flags));
  if (!request || !InetSendRequest(request.get())) return answer;
  // A status that reports an error still counts as answered. HasLength also requires statusError
  // to be empty before the length is trusted.
  answer.answered = true;
  answer.status = QueryStatusCode(request.get());
  answer.statusError = StatusError(request.get(), answer.status, false, url);
  answer.length = QueryContentLength(request.get());
  answer.fileDate = QueryLastModified(request.get());
  answer.etag = QueryETag(request.get());
  answer.lastModified = QueryLastModifiedText(request.get());
  return answer;
}
