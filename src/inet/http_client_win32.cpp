#include "inet/http_client_win32.h"

#include <memory>

#include "inet/download_rules.h"
#include "inet/download_sink.h"
#include "inet/error_page.h"
#include "inet/http_status.h"
#include "inet/prog_bar_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

bool downloadAborted = false;

constexpr DWORD DownloadTimeoutMs = 180000;
// Transfers bypass the system's URL cache: a setup file has no business in the browser cache,
// writing it there doubles the disk traffic, and a full cache makes WinINet start a clean-up
// thread that can deadlock the unload in FreeWinINet.
constexpr DWORD NoCacheWrite = INTERNET_FLAG_NO_CACHE_WRITE;

// The system's text for an error code; WinINet's own codes have their texts in its module.
// Empty when neither knows the code.
std::string ErrorMessageText(DWORD code) {
  char buffer[512] = {};
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD n = FormatMessageA(flags, nullptr, code, 0, buffer, sizeof(buffer), nullptr);
  if (n == 0 && InetModule()) {
    flags = FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS;
    n = FormatMessageA(flags, InetModule(), code, 0, buffer, sizeof(buffer), nullptr);
  }
  return Trim(std::string_view(buffer, n < sizeof(buffer) ? n : 0));
}

std::string ReadFailureReason(DWORD code) {
  std::string reason = ErrorMessageText(code);
  if (reason.empty()) reason = InetLastResponseInfo();
  return reason.empty() ? "" : " (" + reason + ")";
}

// Appends to the temporary file, kept open for the whole transfer rather than reopened for
// every chunk.
class FileSink : public DownloadSink {
public:
  explicit FileSink(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file_) reason_ = LastErrorText();
  }
  bool Write(std::string_view bytes) override {
    DWORD written = 0;
    if (file_ && WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr) && written == bytes.size()) {
      return true;
    }
    if (reason_.empty()) reason_ = LastErrorText();
    return false;
  }
  std::string Reason() const override { return reason_; }
  void Close() { file_.reset(); }

private:
  UniqueFileHandle file_;
  std::string reason_;
};

// The connection probe that runs before every size query and download; its outcome is not
// used. It asks for the first byte only: a library that drains an unread body when the request
// is closed (to reuse the connection) would otherwise fetch the whole file a second time.
void RunProbe(const std::string& url) {
  UniqueHinternet internet(InetOpen("HTTP_Connect_2"));
  if (!internet) return;
  UniqueHinternet request(InetOpenUrl(internet.get(), url, NoCacheWrite, "Range: bytes=0-0\r\n"));
}

void SetDownloadTimeouts(HINTERNET internet) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT,
                       INTERNET_OPTION_DATA_RECEIVE_TIMEOUT}) {
    DWORD value = DownloadTimeoutMs;
    InetSetOption(internet, option, &value, sizeof(value));
  }
}

uint32_t QueryContentLength(HINTERNET request) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (!InetQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &size))
    return UnknownContentLength;
  return value;
}

// Empty when the final status (after any redirection) is one a download accepts; otherwise the
// text that names the status and url. Nothing of such an answer is saved.
std::string StatusError(HINTERNET request, const std::string& url) {
  DWORD code = 0;
  DWORD size = sizeof(code);
  if (!InetQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size))
    code = 0;
  if (IsDownloadStatus(code, false)) return "";
  char reason[256] = {};
  DWORD length = sizeof(reason) - 1;
  if (!InetQueryInfo(request, HTTP_QUERY_STATUS_TEXT, reason, &length) || length >= sizeof(reason))
    length = 0;
  return HttpStatusError(code, std::string_view(reason, length), url);
}

// Last-Modified as a packed local file date-time; 0 when absent or invalid.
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

// Removes the temporary files an earlier transfer to destFile left behind. The "name.*" mask
// also matches the destination itself, which must survive a failed transfer, so each hit is
// checked by name.
void DeleteDownloadLeftovers(const std::string& destFile) {
  std::string name = ExtractFileName(destFile);
  std::string folder = destFile.substr(0, destFile.size() - name.size());
  WIN32_FIND_DATAA found{};
  UniqueFindHandle find(FindFirstFileA((destFile + ".*").c_str(), &found));
  if (!find) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        IsDownloadLeftover(name, found.cFileName)) {
      DeleteFileA((folder + found.cFileName).c_str());
    }
  } while (FindNextFileA(find.get(), &found));
}

int64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return -1;
  return (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// An opened response whose body is to be read.
struct Response {
  HINTERNET request;
  std::string name;  // for messages
  uint32_t length;   // UnknownContentLength when the server sent none
  TProgBar* progressBar;
};

struct ReadOutcome {
  std::string error;
  uint64_t received = 0;
};

// Reads chunk by chunk until the body ends, a read fails, the sink refuses or the abort flag is
// set. Pending messages are dispatched before the reads, at most every few milliseconds, so
// that the windows stay alive and a close can abort, but no time is slept while data are
// arriving.
ReadOutcome ReadBody(const Response& r, DownloadSink& sink) {
  uint32_t chunk = DownloadChunkSize(r.length);
  if (r.progressBar) {
    r.progressBar->SetRange(1, DownloadProgressMaximum(r.length, chunk));
    r.progressBar->SetFileName(r.name);
  }
  TBytesRate meter = TBytesRate::ForTotal(r.length);
  auto buffer = std::make_unique<char[]>(DownloadReadBuffer);
  ReadOutcome out;
  DWORD read = 0;
  do {
    ProgressPumpPass();
    if (!InetRead(r.request, buffer.get(), chunk, &read)) {
      DWORD code = GetLastError();
      read = 0;
      out.error = r.name + " --- Error downloading file" + ReadFailureReason(code);
    } else if (read > 0 && !sink.Write(std::string_view(buffer.get(), read))) {
      read = 0;
      out.error = r.name + " --- Error downloading file (" + sink.Reason() + ")";
    }
    out.received += read;
    if (read > 0 && r.progressBar)
      r.progressBar->Step(meter.StepText(r.length, out.received, read));
  } while (read > 0 && !downloadAborted);
  return out;
}

// A transfer that ended without an error but is not the whole body is still a failure.
std::string CheckComplete(const Response& r, const ReadOutcome& out) {
  if (!out.error.empty()) return out.error;
  std::string reason = IncompleteReason(out.received, r.length);
  return reason.empty() ? "" : r.name + " --- Error downloading file (" + reason + ")";
}

// Into a temporary file beside destFile, which replaces destFile only when it holds exactly the
// announced length.
std::string ReceiveToFile(const Response& r, const std::string& destFile, uint32_t fileDate) {
  DeleteDownloadLeftovers(destFile);
  std::string temp = DownloadTempName(destFile, r.length, fileDate);
  FileSink sink(temp);
  if (!sink.Reason().empty()) return "Unable to write file: " + temp + " (" + sink.Reason() + ")";
  ReadOutcome out = ReadBody(r, sink);
  sink.Close();
  if (downloadAborted) out.error = "Download Aborted";
  if (r.length != UnknownContentLength && FileSizeOf(temp) == r.length) {
    if (!MoveFileExA(temp.c_str(), destFile.c_str(), MOVEFILE_REPLACE_EXISTING))
      return "Unable to write file: " + destFile + " (" + LastErrorText() + ")";
    return out.error;
  }
  return CheckComplete(r, out);
}

std::string ReceiveToMemory(const Response& r, std::string& data) {
  MemorySink sink(data, MemoryDownloadLimit);
  ReadOutcome out = ReadBody(r, sink);
  if (downloadAborted) return "Download Aborted";
  // Without an announced length, the body is whatever arrived before the server closed.
  if (r.length == UnknownContentLength) return out.error;
  return CheckComplete(r, out);
}

std::string Download(HWND window, const std::string& url, const std::string& name,
                     const std::string& destFile, std::string& data, TProgBar* progressBar) {
  UniqueHinternet internet(InetOpen("HTTP_Connect_3"));
  if (!internet) return "Unable to initialize \"WinINet.dll\"";
  SetDownloadTimeouts(internet.get());
  std::string fullUrl = DownloadUrl(url);
  UniqueHinternet request(
      InetOpenUrl(internet.get(), fullUrl, INTERNET_FLAG_RELOAD | NoCacheWrite));
  if (!request) return "Unable to open Internet Connection: " + fullUrl;
  std::string statusError = StatusError(request.get(), fullUrl);
  if (!statusError.empty()) return statusError;
  Response r{request.get(), name, QueryContentLength(request.get()), progressBar};
  uint32_t fileDate = QueryLastModified(request.get());
  if (r.length == 0) return fullUrl + " --- File Not Found !";
  if (reinterpret_cast<uintptr_t>(window) > 10) ShowWindow(window, SW_SHOW);
  return destFile.empty() ? ReceiveToMemory(r, data) : ReceiveToFile(r, destFile, fileDate);
}

}  // namespace

bool InternetConnected(std::string& reason) {
  reason.clear();
  DWORD flags = 0;
  if (InetGetConnectedState(&flags)) return true;
  reason = LastErrorText();
  return false;
}

bool IsInternetConnected() {
  std::string reason;
  return InternetConnected(reason);
}

void SetDownloadAborted(bool aborted) { downloadAborted = aborted; }
bool DownloadAborted() { return downloadAborted; }

int64_t HTTP_GetFileSize(const std::string& url) {
  RunProbe(url);
  UniqueHinternet internet(InetOpen("HTTP_Connect_2"));
  if (!internet) return -1;
  int64_t result = -1;
  UniqueHinternet request(InetOpenUrl(internet.get(), url, NoCacheWrite));
  std::string statusError = request ? StatusError(request.get(), url) : "";
  if (!statusError.empty()) {
    ConsolePidLine(" HTTP_GetFileSize: " + statusError);
  } else if (request) {
    uint32_t length = QueryContentLength(request.get());
    if (length != UnknownContentLength) result = length;
  }
  ConsoleLine("HTTP_GetFileSize=" + std::to_string(result) + "  " + url);
  return result;
}

void HTTP_DownloadFile_Incremental(HWND window, const std::string& url,
                                   const std::string& destFile, std::string& data,
                                   TProgBar* progressBar, std::string& errorText) {
  std::string name = UrlFileName(url);
  errorText.clear();
  data.clear();
  RunProbe(url);
  errorText = Download(window, url, name, destFile, data, progressBar);
  if (!errorText.empty()) ConsolePidLine(" HTTP_DownloadFile_Incremental: " + errorText);
}

bool IsHttpErrorPage(const std::string& file, const std::string& data) {
  if (!file.empty() && FileExists(file))
    return LooksLikeHttpErrorPage(ReadFilePart(file, HttpErrorPageProbeBytes, false, 0));
  return LooksLikeHttpErrorPage(data);
}

std::string ExplainDownloadError(const std::string& file, const std::string& data,
                                 const std::string& url, const std::string& defaultText,
                                 bool iisHint) {
  return ExplainDownloadErrorText(IsHttpErrorPage(file, data), data, url, defaultText, iisHint);
}

void FreeWinINet() { InetFreeLibrary(); }
