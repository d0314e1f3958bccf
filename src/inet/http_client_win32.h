#pragma once
// HTTP over WinINet: connection test, size query, one download operation (to a file or to
// memory) with progress, and the process-wide abort flag. Runs on the GUI thread and keeps the
// windows alive by dispatching messages between reads.
#include <windows.h>

#include <cstdint>
#include <string>

#include "inet/http_query_win32.h"
#include "inet/progress.h"

bool InternetConnected(std::string& reason);
bool IsInternetConnected();

void SetDownloadAborted(bool aborted);
bool DownloadAborted();

// The server's content length, or -1. Asks for the URL exactly as given, with HEAD, or where
// HEAD is refused or says no length, with a GET whose body is never read.
int64_t HTTP_GetFileSize(const std::string& url);

// Downloads url into destFile (replaced only by a complete copy) or, when destFile is empty,
// into data (at most MemoryDownloadLimit bytes). Success is an empty errorText. A transfer to a
// file that ended short leaves its temporary file, and the next one to the same destFile asks
// only for the rest when the server still offers the same file and honours byte ranges, and
// the temporary file is a plain file of ours that nobody else may write (no link, no second
// name). Keep destFile in a folder nobody else may change.
void HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& destFile,
                                   std::string& data, TProgBar* progressBar,
                                   std::string& errorText);

// file (when given and present) or data looks like an HTML page.
bool IsHttpErrorPage(const std::string& file, const std::string& data);
std::string ExplainDownloadError(const std::string& file, const std::string& data,
                                 const std::string& url, const std::string& defaultText,
                                 bool iisHint);

void FreeWinINet();
