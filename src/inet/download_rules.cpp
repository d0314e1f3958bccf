/*
 * Network-free helpers for a transfer: naming the URL and the temporary file, the progress-bar
 * arithmetic, the adaptive read size, and the length checks and messages for a body that is short
 * or too long.
 */
#include "inet/download_rules.h"

#include <algorithm>

#include "util/text.h"

std::string UrlFileName(const std::string& url) { return ExtractFileName(url); }

// A URL that already names its scheme is used as it is: WinINet opens https itself.
std::string DownloadUrl(const std::string& url) {
  std::string_view u = url;
  // substr clips at the end of the string, so a URL shorter than the prefix simply fails the
  // comparison.
  if (SameText(u.substr(0, 7), "http://") || SameText(u.substr(0, 8), "https://")) return url;
  return "http://" + url;
}

uint32_t DownloadChunkSize(uint32_t length) {
  // For example, length 50000 gives 5000 and 200000 gives 8192. A length under 10 gives 1, never
  // 0.
  return std::clamp<uint32_t>(length / 10, 1, DownloadReadBuffer);
}

int DownloadProgressMaximum(uint32_t length, uint32_t chunk) {
  // Widened to 64 bits so that length + chunk - 1 cannot wrap near 2^32. For example, length 50000
  // with chunk 5000 gives 10 steps and a maximum of 11.
  uint64_t steps = (static_cast<uint64_t>(length) + chunk - 1) / chunk;
  return static_cast<int>(steps + 1);
}

int DownloadProgressPosition(uint64_t received, uint32_t chunk) {
  // A zero chunk counts as 1, which keeps the division defined.
  if (chunk == 0) chunk = 1;
  return static_cast<int>(1 + (received + chunk - 1) / chunk);
}

uint32_t NextReadBlock(uint32_t block, uint32_t got, uint32_t elapsedMs, uint32_t first) {
  first = std::clamp<uint32_t>(first, 1, MaxReadBlock);
  // For example, with first 5000, a full block read in 30 ms grows from 5000 to 10000, and a read
  // over 100 ms halves it, but never below 5000.
  block = std::clamp(block, first, MaxReadBlock);
  if (elapsedMs > SlowReadMs) return std::max(block / 2, first);
  if (got >= block && elapsedMs <= FastReadMs) return std::min(block * 2, MaxReadBlock);
  return block;
}

std::string DownloadTempName(const std::string& destFile, uint32_t length, uint32_t fileDate) {
  uint32_t stamp = length + fileDate;  // unsigned: wraps modulo 2^32
  return destFile + "." + std::to_string(stamp);
}

bool IsDownloadLeftover(const std::string& destName, const std::string& name) {
  // At least one character must follow the dot.
  if (name.size() <= destName.size() + 1) return false;
  return SameText(std::string_view(name).substr(0, destName.size() + 1), destName + ".");
}

std::string IncompleteReason(uint64_t received, uint32_t length) {
  if (length == UnknownContentLength) return "the server sent no content length";
  // An empty result means the body is complete.
  if (received == length) return "";
  return "received " + std::to_string(received) + " of " + std::to_string(length) + " bytes";
}

bool WithinAnnouncedLength(uint64_t received, uint64_t block, uint32_t length) {
  // received <= length is tested first, so length - received cannot wrap. For example, with length
  // 100 and received 90, a block of 10 passes and one of 11 fails.
  return length == UnknownContentLength || (received <= length && block <= length - received);
}

std::string BeyondLengthReason(uint32_t length) {
  return "the server sent more than the " + std::to_string(length) + " bytes it announced";
}

std::string DownloadErrorText(const std::string& name, const std::string& reason) {
  return name + " --- Error downloading file (" + reason + ")";
}
