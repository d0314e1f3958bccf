#include "inet/http_client_win32.h"

#include <memory>

#include "inet/connect_error.h"
#include "inet/content_range.h"
#include "inet/download_rules.h"
#include "inet/download_sink.h"
#include "inet/error_page.h"
#include "inet/http_status.h"
#include "inet/prog_bar_win32.h"
#include "inet/resume_validator.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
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
  // The library's own codes in the words a user understands, with the code for the log.
  if (IsInternetErrorCode(code))
    return " (" + ConnectErrorReason(code) + ", error " + std::to_string(code) + ")";
  std::string reason = ErrorMessageText(code);
  if (reason.empty()) reason = InetLastResponseInfo();
  return reason.empty() ? "" : " (" + reason + ")";
}

// Writes the temporary file, kept open for the whole transfer rather than reopened for every
// block: a file made new, or the partial file an earlier transfer left, continued at its end
// through the handle it was checked by.
class FileSink : public DownloadSink {
public:
  explicit FileSink(const std::string& path)
      : file_(CreateNewFile(path, GENERIC_WRITE, FILE_SHARE_READ)) {
    if (!file_) reason_ = LastErrorText();
  }
  explicit FileSink(UniqueFileHandle partial) : file_(std::move(partial)) {
    LARGE_INTEGER zero{};
    if (!file_ || !SetFilePointerEx(file_.get(), zero, nullptr, FILE_END))
      reason_ = LastErrorText();
  }
  bool Write(std::string_view bytes) override {
    if (file_ && WriteAll(file_.get(), bytes.data(), bytes.size())) return true;
    if (reason_.empty()) reason_ = LastErrorText();
    return false;
  }
  std::string Reason() const override { return reason_; }
  void Close() { file_.reset(); }

private:
  UniqueFileHandle file_;
  std::string reason_;
};

void SetDownloadTimeouts(HINTERNET internet) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT,
                       INTERNET_OPTION_DATA_RECEIVE_TIMEOUT}) {
    DWORD value = DownloadTimeoutMs;
    InetSetOption(internet, option, &value, sizeof(value));
  }
}

// Removes the temporary files an earlier transfer to destFile left behind, except `keep` (the
// one a resumed transfer appends to) and its resume record. The "name.*" mask also matches the
// destination itself, which must survive a failed transfer, so each hit is checked by name.
void DeleteDownloadLeftovers(const std::string& destFile, const std::string& keep) {
  const std::string keepRecord = keep.empty() ? "" : ResumeRecordPath(keep);
  std::string name = ExtractFileName(destFile);
  std::string folder = destFile.substr(0, destFile.size() - name.size());
  WIN32_FIND_DATAA found{};
  UniqueFindHandle find(FindFirstFileA((destFile + ".*").c_str(), &found));
  if (!find) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        IsDownloadLeftover(name, found.cFileName) && !SameText(folder + found.cFileName, keep) &&
        !SameText(folder + found.cFileName, keepRecord)) {
      DeleteFileA((folder + found.cFileName).c_str());
    }
  } while (FindNextFileA(find.get(), &found));
}

int64_t FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return -1;
  return (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// The part of the file an earlier, interrupted transfer left: the temporary file that the
// length and date the server gives now name, when it holds some but not all of the file, and
// the validator its record kept.
struct Partial {
  std::string temp;
  uint64_t have = 0;
  TValidator validator;
  UniqueFileHandle file;  // open for appending since it was checked
};

// The record beside a partial file, read only when it is no larger than a record can be.
TValidator ReadResumeRecord(const std::string& temp) {
  const std::string record = ResumeRecordPath(temp);
  const int64_t size = FileSizeOf(record);
  if (size <= 0 || size > int64_t(ResumeRecordLimit)) return {};
  return ParseResumeRecord(ReadFilePart(record, ResumeRecordLimit, false, 0));
}

// A partial file is continued only with the validator the server gave for it, and not when the
// server's HEAD already names another: a file of the same length is not the same file.
// It is opened without following a link and continued only when it is a plain file of ours
// that nobody else can write (IsSafeToContinueFile); the same handle then takes the rest.
Partial FindPartial(const std::string& destFile, const THeadAnswer& head) {
  if (destFile.empty() || !head.HasLength() || head.length == 0) return {};
  std::string temp = DownloadTempName(destFile, head.length, head.fileDate);
  UniqueFileHandle file =
      OpenExisting(temp, GENERIC_WRITE | READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) return {};
  if (size.QuadPart <= 0 || size.QuadPart >= int64_t(head.length)) return {};
  if (!IsSafeToContinueFile(file.get(), temp)) {
    ConsolePidLine(" HTTP_DownloadFile_Incremental: not continued (not a plain file of ours): " +
                   temp);
    return {};
  }
  TValidator kept = ReadResumeRecord(temp);
  if (kept.kind == TValidator::None) return {};
  TValidator now = ValidatorOfKind(kept.kind, head.etag, head.lastModified);
  if (now.kind != TValidator::None && !(now == kept)) return {};
  return {temp, uint64_t(size.QuadPart), kept, std::move(file)};
}

// The record is made new as well: whatever stood under its name (a link included) is removed.
void WriteResumeRecord(const std::string& temp, const TValidator& validator) {
  const std::string record = ResumeRecordPath(temp);
  DeleteFileA(record.c_str());
  UniqueFileHandle file = CreateNewFile(record, GENERIC_WRITE, 0);
  const std::string text = ResumeRecord(validator);
  if (file) WriteAll(file.get(), text.data(), text.size());
}

// An opened response whose body is to be read.
struct Response {
  HINTERNET request;
  std::string name;      // for messages
  uint32_t length;       // of the whole file; UnknownContentLength when the server sent none
  uint32_t fileDate;     // Last-Modified, packed; 0 when absent
  uint64_t startAt = 0;  // bytes already in the temporary file, which the body continues
  TProgBar* progressBar;
  TValidator validator;  // kept beside the temporary file, so that a break can be resumed
};

struct ReadOutcome {
  std::string error;
  uint64_t received = 0;  // of the whole file, including what was there before
  bool overflow = false;  // the server sent more than the length it announced
};

// Moves the bar by the chunks that `received` has begun since the last call: one step event
// for all of them, carrying the rate text of this read.
class BarSteps {
public:
  BarSteps(const Response& r, uint32_t chunk)
      : bar_(r.progressBar),
        chunk_(chunk),
        length_(r.length),
        position_(DownloadProgressPosition(r.startAt, chunk)),
        meter_(TBytesRate::ForTotal(r.length)) {
    if (!bar_) return;
    bar_->SetRange(position_, DownloadProgressMaximum(r.length, chunk));
    bar_->SetFileName(r.name);
  }
  void Read(uint64_t received, uint32_t read) {
    if (!bar_ || read == 0) return;
    std::string text = meter_.StepText(length_, int64_t(received), int32_t(read));
    int next = DownloadProgressPosition(received, chunk_);
    if (next <= position_) return;
    bar_->Step(text, next - position_);
    position_ = next;
  }

private:
  TProgBar* bar_;
  uint32_t chunk_;
  uint32_t length_;
  int position_;
  TBytesRate meter_;
};

// Reads block by block until the body ends, a read fails, the sink refuses, the server sends
// more than the length it announced (a chunked body under a Content-Length, a range answer
// longer than the rest: the block that would pass the length is not written) or the abort
// flag is set. The block grows while the data flow (see NextReadBlock). Pending messages are
// dispatched before the reads, at most every few milliseconds, so that the windows stay alive
// and a close can abort, but no time is slept while data are arriving.
ReadOutcome ReadBody(const Response& r, DownloadSink& sink) {
  uint32_t chunk = DownloadChunkSize(r.length);
  BarSteps steps(r, chunk);
  auto buffer = std::make_unique<char[]>(MaxReadBlock);
  ReadOutcome out;
  out.received = r.startAt;
  uint32_t block = chunk;
  DWORD read = 0;
  do {
    ProgressPumpPass();
    int64_t began = MsClock();
    if (!InetRead(r.request, buffer.get(), block, &read)) {
      DWORD code = GetLastError();
      read = 0;
      out.error = r.name + " --- Error downloading file" + ReadFailureReason(code);
    } else if (!WithinAnnouncedLength(out.received, read, r.length)) {
      read = 0;
      out.overflow = true;
      out.error = DownloadErrorText(r.name, BeyondLengthReason(r.length));
    } else if (read > 0 && !sink.Write(std::string_view(buffer.get(), read))) {
      read = 0;
      out.error = DownloadErrorText(r.name, sink.Reason());
    }
    out.received += read;
    steps.Read(out.received, read);
    block = NextReadBlock(block, read, uint32_t(MsClock() - began), chunk);
  } while (read > 0 && !downloadAborted);
  return out;
}

// A transfer that ended without an error but is not the whole body is still a failure.
std::string CheckComplete(const Response& r, const ReadOutcome& out) {
  if (!out.error.empty()) return out.error;
  std::string reason = IncompleteReason(out.received, r.length);
  return reason.empty() ? "" : DownloadErrorText(r.name, reason);
}

// Into a temporary file beside destFile, which replaces destFile only when it holds exactly the
// announced length. A transfer that ends short leaves it for the next one to continue.
// A new temporary file is made new: whatever stood under its name (a link included) is removed
// first, and nothing is ever written through it.
std::string ReceiveToFile(const Response& r, const std::string& destFile, Partial& partial) {
  std::string temp = DownloadTempName(destFile, r.length, r.fileDate);
  const bool continued = r.startAt > 0 && partial.file;
  DeleteDownloadLeftovers(destFile, continued ? temp : "");
  if (!continued) DeleteFileA(temp.c_str());
  FileSink sink = continued ? FileSink(std::move(partial.file)) : FileSink(temp);
  if (!sink.Reason().empty()) return "Unable to write file: " + temp + " (" + sink.Reason() + ")";
  // Without a validator a break cannot be resumed safely: no record, and the next transfer
  // starts over.
  if (!continued && r.validator.kind != TValidator::None) WriteResumeRecord(temp, r.validator);
  ReadOutcome out = ReadBody(r, sink);
  sink.Close();
  // What a server that sent more than it announced left is nothing to continue.
  if (out.overflow) {
    DeleteFileA(temp.c_str());
    DeleteFileA(ResumeRecordPath(temp).c_str());
  }
  if (downloadAborted) out.error = "Download Aborted";
  if (r.length != UnknownContentLength && FileSizeOf(temp) == r.length) {
    if (!MoveFileExA(temp.c_str(), destFile.c_str(), MOVEFILE_REPLACE_EXISTING))
      return FailureText("Unable to write file: ", destFile);
    DeleteFileA(ResumeRecordPath(temp).c_str());
    return out.error;
  }
  return CheckComplete(r, out);
}

std::string ReceiveToMemory(const Response& r, std::string& data) {
  MemorySink sink(data, MemoryDownloadLimit);
  ReadOutcome out = ReadBody(r, sink);
  if (out.overflow) data.clear();
  if (downloadAborted) return "Download Aborted";
  // Without an announced length, the body is whatever arrived before the server closed (up to
  // MemoryDownloadLimit).
  if (r.length == UnknownContentLength) return out.error;
  return CheckComplete(r, out);
}

UniqueHinternet OpenGet(HINTERNET internet, const std::string& url, const Partial& partial) {
  DWORD flags = INTERNET_FLAG_RELOAD | NoCacheWrite;
  if (partial.have == 0) return UniqueHinternet(InetOpenUrl(internet, url, flags));
  std::string headers = ResumeRequestHeaders(partial.have, partial.validator);
  return UniqueHinternet(InetOpenUrl(internet, url, flags, headers.c_str()));
}

// Opens the transfer: for the rest of a partial file when the server answers with exactly that
// part of the same file (If-Range with the kept validator, and the 206 carries it), otherwise
// for the whole file. A server whose file changed, or that ignores the range, sends the whole
// file at once, which is taken as it comes; a partial answer of any other part or validator is
// dropped and the whole file asked for.
UniqueHinternet OpenTransfer(HINTERNET internet, const std::string& url, const THeadAnswer& head,
                             Partial& partial, uint32_t& status) {
  UniqueHinternet request = OpenGet(internet, url, partial);
  if (!request) return request;
  status = QueryStatusCode(request.get());
  if (partial.have == 0) return request;
  TResumeVerdict verdict =
      JudgeResumeAnswer(status, QueryContentRange(request.get()), partial.have, head.length,
                        partial.validator, QueryETag(request.get()),
                        QueryLastModifiedText(request.get()));
  if (verdict == rvContinue) return request;
  partial = Partial{};
  if (verdict == rvWhole) return request;
  request.reset();
  request = OpenGet(internet, url, partial);
  if (request) status = QueryStatusCode(request.get());
  return request;
}

std::string Download(HWND window, const std::string& url, const std::string& name,
                     const std::string& destFile, std::string& data, TProgBar* progressBar) {
  std::string fullUrl = DownloadUrl(url);
  // The connection probe: a HEAD that costs no transfer and names the file's length and date,
  // and so the temporary file an interrupted transfer may have left.
  THeadAnswer head = AskHead("HTTP_Connect_2", fullUrl);
  UniqueHinternet internet(InetOpen("HTTP_Connect_3"));
  if (!internet) return "Unable to initialize \"WinINet.dll\"";
  SetDownloadTimeouts(internet.get());
  Partial partial = FindPartial(destFile, head);
  uint32_t status = 0;
  UniqueHinternet request = OpenTransfer(internet.get(), fullUrl, head, partial, status);
  if (!request) return ConnectErrorText(GetLastError(), fullUrl);
  std::string statusError = StatusError(request.get(), status, partial.have > 0, fullUrl);
  if (!statusError.empty()) return statusError;
  Response r{request.get(),
             name,
             QueryContentLength(request.get()),
             QueryLastModified(request.get()),
             0,
             progressBar,
             ChooseValidator(QueryETag(request.get()), QueryLastModifiedText(request.get()))};
  if (partial.have > 0) {
    r = Response{request.get(), name,        head.length,      head.fileDate,
                 partial.have,  progressBar, partial.validator};
  }
  if (r.length == 0) return fullUrl + " --- File Not Found !";
  // A file without a length can never be known complete, so it is never taken (DestFile stays
  // as it is); nothing is written for it either, rather than as much as the server sends.
  if (!destFile.empty() && r.length == UnknownContentLength)
    return DownloadErrorText(name, IncompleteReason(0, r.length));
  if (reinterpret_cast<uintptr_t>(window) > 10) ShowWindow(window, SW_SHOW);
  return destFile.empty() ? ReceiveToMemory(r, data) : ReceiveToFile(r, destFile, partial);
}

// The size from a GET's headers; the body is never read, and the request is closed at once.
// It asks for the first byte only, and takes the size from the range's total: closing a request
// whose body has not been read makes the library read what has already arrived, which on a
// fast link is the whole file. The connection is not to be kept for the same reason.
int64_t SizeByGet(const std::string& url) {
  UniqueHinternet internet(InetOpen("HTTP_Connect_2"));
  if (!internet) return -1;
  UniqueHinternet request(
      InetOpenUrl(internet.get(), url, NoCacheWrite, "Range: bytes=0-0\r\nConnection: close\r\n"));
  if (!request) {
    ConsolePidLine(" HTTP_GetFileSize: " + ConnectErrorText(GetLastError(), url));
    return -1;
  }
  uint32_t status = QueryStatusCode(request.get());
  std::string statusError = StatusError(request.get(), status, true, url);
  if (!statusError.empty()) {
    ConsolePidLine(" HTTP_GetFileSize: " + statusError);
    return -1;
  }
  if (status == 206) {
    auto range = ParseContentRange(QueryContentRange(request.get()));
    return range && range->total <= UnknownContentLength - 1 ? int64_t(range->total) : -1;
  }
  uint32_t length = QueryContentLength(request.get());
  return length == UnknownContentLength ? -1 : int64_t(length);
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

// The HEAD is also the connection probe. A server that has the file missing says so to HEAD
// as well; any other refusal, or an answer without a length, is asked again with a GET.
int64_t HTTP_GetFileSize(const std::string& url) {
  THeadAnswer head = AskHead("HTTP_Connect_2", url);
  int64_t result = -1;
  if (head.HasLength())
    result = head.length;
  else if (head.answered && (head.status == 404 || head.status == 410))
    ConsolePidLine(" HTTP_GetFileSize: " + head.statusError);
  else
    result = SizeByGet(url);
  ConsoleLine("HTTP_GetFileSize=" + std::to_string(result) + "  " + url);
  return result;
}

void HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& destFile,
                                   std::string& data, TProgBar* progressBar,
                                   std::string& errorText) {
  std::string name = UrlFileName(url);
  errorText.clear();
  data.clear();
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
