#pragma once
// Which final HTTP status a download accepts, and the text that names one it refuses.
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t HttpReasonLimit = 64;  // the longest status text of a server that is shown

// 200-299; 206 (partial content) only when the request asked for a byte range.
bool IsDownloadStatus(uint32_t code, bool rangeAsked);

// "404 File Not Found: " + url for 404; otherwise "HTTP <code> <reason>: " + url, the reason
// being the server's own status text (printable ASCII only, at most HttpReasonLimit characters)
// or, when it sent none, the usual phrase of the code; code 0 means no status could be read.
std::string HttpStatusError(uint32_t code, std::string_view serverReason, const std::string& url);
