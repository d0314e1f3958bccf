#pragma once
// The arithmetic and naming rules of a download, kept apart from the transport so that they can
// be checked without a network.
#include <cstdint>
#include <string>

constexpr uint32_t UnknownContentLength = 0xFFFFFFFFu;       // what an absent length reads as
constexpr uint32_t DownloadReadBuffer = 8192;                // the progress step's largest size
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
// The bar's position once `received` bytes are in: 1 + ceil(received / chunk), so that each
// begun chunk is one step and the whole file ends on the maximum.
int DownloadProgressPosition(uint64_t received, uint32_t chunk);

// Reads ask for a block that starts at the progress chunk and doubles after each read that
// filled it quickly, up to MaxReadBlock; a read that kept the loop waiting halves it again, but
// never below `first`. So a fast link moves a mebibyte per read, while on a slow one each read
// returns soon enough for the window to stay alive and a close request to act.
constexpr uint32_t MaxReadBlock = 1u << 20;
constexpr uint32_t FastReadMs = 50;   // a filled block read within this may double
constexpr uint32_t SlowReadMs = 100;  // a read that took longer than this halves the block
uint32_t NextReadBlock(uint32_t block, uint32_t got, uint32_t elapsedMs, uint32_t first);
// DestFile + "." + decimal((length + fileDate) mod 2^32).
std::string DownloadTempName(const std::string& destFile, uint32_t length, uint32_t fileDate);
// True when `name` (a bare file name) is a leftover temporary file of destination `destName`
// (also a bare name): destName + "." + at least one more character, ignoring case. The
// destination itself never counts, even though a "name.*" mask matches it.
bool IsDownloadLeftover(const std::string& destName, const std::string& name);
// True when a block of `block` bytes, after `received` bytes of the file, stays within the
// announced `length` (always, when none was announced: UnknownContentLength).
bool WithinAnnouncedLength(uint64_t received, uint64_t block, uint32_t length);
// name + " --- Error downloading file (" + reason + ")".
std::string DownloadErrorText(const std::string& name, const std::string& reason);
// Why a transfer that went past the announced length was cut off.
std::string BeyondLengthReason(uint32_t length);
// Why a transfer that ended without a read error is still not the whole file; empty when it is.
std::string IncompleteReason(uint64_t received, uint32_t length);
