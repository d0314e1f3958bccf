#pragma once
// Recognising an HTML page where a data file was expected, and the message that explains it.
// Works on bytes already read; the client reads the file part.
#include <string>
#include <string_view>

constexpr size_t HttpErrorPageProbeBytes = 1000;  // only the head of the content is examined

// True for any HTML page (HTML, HEAD, TITLE and /TITLE in that order) and for any content
// whose title holds "404", all ignoring case, within the first 1000 bytes.
bool LooksLikeHttpErrorPage(std::string_view data);

// Default, or the "404 File Not Found" explanation when isErrorPage; with iisHint and "IIS"
// anywhere in data, the MIME-type hint is appended. Message-box markup.
std::string ExplainDownloadErrorText(bool isErrorPage, std::string_view data,
                                     const std::string& url, const std::string& defaultText,
                                     bool iisHint);
