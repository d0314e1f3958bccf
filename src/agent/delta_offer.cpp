/*
 * Picks, from the information file's [Delta] section, the delta that rebuilds the update from a
 * given base, and converts SHA-256 digests between 64-digit hexadecimal text and bytes.
 * OfferedCount checks UpdateSHA256 and Deltas first. DeltasOffered stops there, while
 * FindDeltaOffer goes on to scan the numbered entries for a matching BaseSHA256_i.
 * TransferSizeText formats byte counts for the log.
 */
#include "agent/delta_offer.h"

#include "util/ini_text.h"
#include "util/text.h"

namespace {
constexpr const char* Section = "Delta";
// 4 GiB: a SizeOfDeltaFile_i above this is refused.
constexpr uint64_t MaxDeltaBytes = uint64_t(1) << 32;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool ParseDigestHex(const std::string& text, TDigest256& digest) {
  if (text.size() != 64) return false;
  for (size_t i = 0; i < 32; ++i) {
    int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // Two digits make one byte, high digit first: "fF" gives 255.
    digest[i] = uint8_t(high * 16 + low);
  }
  return true;
}

std::string DigestHex(const TDigest256& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

namespace {
// How many deltas the section offers, 0 for none or no valid UpdateSHA256.
int64_t OfferedCount(const TIniSource& info, TDigest256& update, std::string& why) {
  auto count = ParseInt64(info.Read(Section, "Deltas", "0"));
  // count is empty when Deltas is not a number, and a count of 0 or less offers nothing, just as a
  // bad digest does.
  if (ParseDigestHex(info.Read(Section, "UpdateSHA256", ""), update) && count && *count > 0)
    return *count;
  why = "the information file offers no deltas";
  return 0;
}
}  // namespace

bool DeltasOffered(const TIniSource& info, TDigest256& update, std::string& why) {
  return OfferedCount(info, update, why) > 0;
}

bool FindDeltaOffer(const TIniSource& info, const TDigest256& base, TDeltaOffer& offer,
                    std::string& why) {
  const int64_t entries = OfferedCount(info, offer.update, why);
  if (entries == 0) return false;
  // Scans entries 1 to Deltas, never past 64; an entry whose base digest is missing, malformed or
  // different is skipped, not treated as an error.
  for (int i = 1; i <= entries && i <= MaxDeltaEntries; ++i) {
    TDigest256 entryBase{};
    const std::string n = std::to_string(i);
    if (!ParseDigestHex(info.Read(Section, ("BaseSHA256_" + n).c_str(), ""), entryBase) ||
        entryBase != base)
      continue;
    offer.name = info.Read(Section, ("NameOfDeltaFile_" + n).c_str(), "");
    auto size = ParseInt64(info.Read(Section, ("SizeOfDeltaFile_" + n).c_str(), ""));
    // The first matching entry decides: if its name or size is unusable the search fails, even
    // when a later entry names the same base.
    if (offer.name.empty() || !size || *size <= 0 || uint64_t(*size) > MaxDeltaBytes) {
      why = "the delta offered for this base has no usable name or size";
      return false;
    }
    offer.size = uint64_t(*size);
    return true;
  }
  why = "none of the ";
  why += std::to_string(entries);
  why += " deltas offered starts from this base";
  return false;
}

std::string TransferSizeText(uint64_t bytes) {
  constexpr uint64_t KB = 1024, MB = KB * 1024;
  if (bytes < KB) return std::to_string(bytes) + " bytes";
  // Rounds to the nearest KB: 1536 bytes gives (1536 + 512) / 1024 = 2 KB; 1048575 bytes still
  // reads 1024 KB.
  if (bytes < MB) return std::to_string((bytes + KB / 2) / KB) + " KB";
  // Counts tenths of a MB, rounded: 9856000 bytes gives (98560000 + 524288) / 1048576 = 94, shown
  // as "9.4 MB".
  const uint64_t tenths = (bytes * 10 + MB / 2) / MB;
  std::string text = std::to_string(tenths / 10);
  text += '.';
  text += char('0' + tenths % 10);
  return text + " MB";
}
