#pragma once
// The arithmetic and naming rules of a download, kept apart from the transport so that they can
// be checked without a network.
#include <cstdint>
#include <string>

constexpr uint32_t UnknownContentLength = 0xFFFFFFFFu;  // what an absent length reads as
constexpr uint32_t DownloadReadBuffer = 8192;           // largest chunk requested per read
constexpr uint64_t MemoryDownloadLimit = 16u * 1024 * 1024;  // bound of a download into memory

// The last path element of the URL, for messages.
std::string UrlFileName(const std::string& url);
// The URL to open: as it is when it begins with "http://" or "https://" (any case), otherwise
// with "http://" in front.
std::string DownloadUrl(const std::string& url);
// One tenth of the length, clamped to 1..8192, so that a file gives at least ten steps.
uint32_t DownloadChunkSize(uint32_t length);
// Progress maximum: ceil(length / chunk) + 1.
int DownloadProgressMaximum(uint32_t length, uint32_t chunk);
// DestFile + "." + decimal((length + fileDate) mod 2^32).
std::string DownloadTempName(const std::string& destFile, uint32_t length, uint32_t fileDate);
// True when `name` (a bare file name) is a leftover temporary file of destination `destName`
// (also a bare name): destName + "." + at least one more character, ignoring case. The
// destination itself never counts, even though a "name.*" mask matches it.
bool IsDownloadLeftover(const std::string& destName, const std::string& name);
// Why a transfer that ended without a read error is still not the whole file; empty when it is.
std::string IncompleteReason(uint64_t received, uint32_t length);
