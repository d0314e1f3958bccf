#include "publishing/delta_info.h"

#include <algorithm>
#include <memory>
#include <set>

#include "agent/delta_offer.h"
#include "common/utf8_path.h"
#include "package/byte_source.h"
#include "package/delta_patch.h"
#include "package/delta_stream.h"
#include "util/sha256.h"
#include "util/text.h"

namespace {
// The update's size and SHA-256, read in pieces.
bool HashFile(const std::string& path, uint64_t& size, Sha256Digest& digest) {
  FileSource file(OpenFile(path, "rb"));
  if (!file.IsOpen()) return false;
  Sha256 hash;
  std::unique_ptr<uint8_t[]> piece(new uint8_t[1 << 16]);
  for (size = 0; size < file.Size();) {
    size_t got = file.ReadAt(size, piece.get(), 1 << 16);
    if (got == 0) return false;
    hash.Add(std::string_view(reinterpret_cast<const char*>(piece.get()), got));
    size += got;
  }
  digest = hash.Finish();
  return true;
}

// The header, and the record stream inflated to its end without a base: a delta cut short or
// damaged in transit is refused here rather than by every agent.
bool ReadIntactDelta(const std::string& path, TDeltaHeader& header, uint64_t& size,
                     std::string& error) {
  FileSource file(OpenFile(path, "rb"));
  if (!file.IsOpen()) {
    error = "--delta " + path + ": cannot be read";
    return false;
  }
  size = file.Size();
  size_t headerBytes = 0;
  DeltaError e = ReadDeltaHeader(file, header, headerBytes);
  if (e == DeltaError::None) {
    DeltaStream records(file, headerBytes);
    std::unique_ptr<uint8_t[]> piece(new uint8_t[1 << 16]);
    // The records rebuild NEW: its bytes come from them at most once as literals and once as
    // differences, besides the controls. A stream that inflates past that bound (a small file
    // of endless zeros) is refused instead of being read on and on.
    const uint64_t bound = 2 * std::min(header.NewSize, uint64_t(1) << 40) + (uint64_t(16) << 20);
    uint64_t inflated = 0;
    while (inflated <= bound && records.Read(piece.get(), 1 << 16)) inflated += 1 << 16;
    if (inflated > bound) e = DeltaError::Damaged;
    else if (!records.AtEnd()) e = records.Error();
  }
  if (e != DeltaError::None) error = "--delta " + path + ": " + DeltaErrorText(e);
  return e == DeltaError::None;
}
}  // namespace

bool DeltaInfoSection(const std::vector<std::string>& deltaPaths, const std::string& updatePath,
                      int codePage, IniSection& section, std::string& error) {
  uint64_t updateSize = 0;
  Sha256Digest updateSha{};
  if (!HashFile(updatePath, updateSize, updateSha)) {
    error = "--update " + updatePath + ": cannot be read";
    return false;
  }
  section = IniSection{"Delta", {{"UpdateSHA256", HexDigest(updateSha)},
                                 {"Deltas", std::to_string(deltaPaths.size())}}};
  std::set<Sha256Digest> bases;
  int n = 0;
  for (const std::string& path : deltaPaths) {
    TDeltaHeader header;
    uint64_t size = 0;
    if (!ReadIntactDelta(path, header, size, error)) return false;
    if (header.NewSize != updateSize || header.NewSha256 != updateSha) {
      error = "--delta " + path + ": made for another update than " + updatePath;
      return false;
    }
    if (!bases.insert(header.OldSha256).second) {
      error = "--delta " + path + ": a second delta from the same base";
      return false;
    }
    std::string name;
    if (!IniValueText("--delta", Utf8Of(PathOf(path).filename()), codePage, name, error))
      return false;
    std::string i = std::to_string(++n);
    section.Keys.push_back({"BaseSHA256_" + i, HexDigest(header.OldSha256)});
    section.Keys.push_back({"NameOfDeltaFile_" + i, name});
    section.Keys.push_back({"SizeOfDeltaFile_" + i, std::to_string(size)});
  }
  return true;
}

std::vector<std::string> DeltaExplanation(const TIniText& info, const std::string& basePath,
                                          int64_t updateSize, TDeltaOffer* taken) {
  const std::string full = "The agent downloads the full update.";
  uint64_t baseSize = 0;
  Sha256Digest baseSha{};
  if (!HashFile(basePath, baseSize, baseSha))
    return {"Delta: the base " + basePath + " cannot be read: no delta.", full};
  const std::string hex = HexDigest(baseSha);
  // The agent's own choice, on the same keys.
  TDeltaOffer offer;
  std::string why;
  if (!FindDeltaOffer(info, baseSha, offer, why))
    return {"Delta: " + why + " (base SHA-256 " + hex + ").", full};
  if (taken) *taken = offer;
  // A share that rounds down to nothing still says the delta is there.
  const uint64_t percent = updateSize > 0 ? offer.size * 100 / uint64_t(updateSize) : 0;
  const std::string share = updateSize <= 0 ? ""
                            : percent == 0  ? " (under 1%)"
                                            : " (" + std::to_string(percent) + "%)";
  return {"Delta: the base (SHA-256 " + hex + ") has the delta " + offer.name + ", " +
              std::to_string(offer.size) + " bytes instead of the full update's " +
              std::to_string(updateSize) + share + "; the rebuilt file must have SHA-256 " +
              HexDigest(offer.update) + ".",
          "The agent that keeps this base downloads the delta, rebuilds the update from the two "
          "and checks its SHA-256; when any step fails it downloads the full update in the same "
          "cycle."};
}
