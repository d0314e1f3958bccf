#pragma once
// Which delta of the information file's [Delta] section rebuilds the update from the base the
// agent keeps, on plain values: the Win32 side hashes the base and reads the file.
#include <array>
#include <cstdint>
#include <string>

class TIniSource;

using TDigest256 = std::array<uint8_t, 32>;

// The delta offered from one base.
struct TDeltaOffer {
  std::string name;       // NameOfDeltaFile_i as written (the caller applies its name rule)
  uint64_t size = 0;      // SizeOfDeltaFile_i: the delta's exact size in bytes
  TDigest256 update{};    // UpdateSHA256: what the rebuilt update must hash to
};

// The most entries looked at: a section naming more is cut there.
constexpr int MaxDeltaEntries = 64;

// True when the section offers any delta at all: a valid UpdateSHA256 (into update) and a
// positive Deltas. Asked before the base is read, which costs a whole read of it.
bool DeltasOffered(const TIniSource& info, TDigest256& update, std::string& why);

// Finds the entry whose BaseSHA256_i equals base. False, with why, when the section offers
// none: no section or no valid UpdateSHA256, no entry for this base, or that entry's name or
// size is not usable (a size of 0 or beyond 4 GiB, which no delta has).
bool FindDeltaOffer(const TIniSource& info, const TDigest256& base, TDeltaOffer& offer,
                    std::string& why);

// 64 hexadecimal digits, either letter case, nothing around them.
bool ParseDigestHex(const std::string& text, TDigest256& digest);
// The digest as 64 lower-case hexadecimal digits.
std::string DigestHex(const TDigest256& digest);

// A size for the log, as a person reads it: "812 bytes", "412 KB", "9.4 MB" (units of 1024).
std::string TransferSizeText(uint64_t bytes);
