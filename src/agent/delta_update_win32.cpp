#include "agent/delta_update_win32.h"

#include <windows.h>

#include "agent/agent_settings_win32.h"
#include "agent/base_folder_win32.h"
#include "agent/delta_offer.h"
#include "agent/download_au_win32.h"
#include "agent/eligibility_win32.h"
#include "package/delta_patch.h"
#include "package/handle_source_win32.h"
#include "package/volume_digest_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
#include "util/unique_any_win32.h"

namespace {

void Pump() { PumpPending(); }

// The base's SHA-256 (into baseHash) and the entry offered for it.
bool FindOffer(TBase& base, TDeltaOffer& offer, TDigest256& baseHash, std::string& why) {
  if (!base.Open()) {
    why = "no base is kept";
    return false;
  }
  HandleSource source(base.File());
  VolumeDigest digest;
  if (!VolumeDigestOf(source, Pump, digest)) {
    why = "the base cannot be read";
    return false;
  }
  baseHash = digest.Digest;
  return FindDeltaOffer(InfoFile(), digest.Digest, offer, why);
}

// A delta download that ends short is continued at the next probe only for the same entry:
// the same name and size, from the same base to the same update.
bool FetchDelta(const TDeltaOffer& offer, const TDigest256& baseHash,
                const std::string& deltaPath, std::string& why) {
  const std::string name = AgentOfferedFileName(offer.name);
  if (name.empty()) {
    why = "the delta's name is refused: ";
    why += offer.name;
    return false;
  }
  std::string error;
  TPartialOffer partial;
  partial.size = int64_t(offer.size);
  partial.base = DigestHex(baseHash);
  partial.update = DigestHex(offer.update);
  if (DownloadFileAU(Info::DownloadURL_UPDATE(), name, dkDelta, deltaPath, error, partial) !=
      TFetchResult::Fetched) {
    why = "the delta was not downloaded";
    if (!error.empty()) {
      why += ": ";
      why += error;
    }
    return false;
  }
  if (const uint64_t size = FileSize64(deltaPath); size != offer.size) {
    why = "the delta is ";
    why += std::to_string(size);
    why += " bytes, not ";
    why += std::to_string(offer.size);
    return false;
  }
  return true;
}

// The update streamed out of the patcher into a file made new; nothing of it is held whole.
// deltaAtFault tells a delta that does not rebuild from a machine that cannot write.
bool Rebuild(TBase& base, const std::string& deltaPath, const std::string& updatePath,
             std::string& why, bool& deltaAtFault) {
  UniqueFileHandle delta =
      OpenExisting(deltaPath, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_OPEN_REPARSE_POINT);
  UniqueFileHandle target = CreateNewFile(updatePath, GENERIC_WRITE, 0);
  if (!delta || !target) {
    why = "the rebuilt update cannot be written";
    return false;
  }
  HandleSource deltaSource(delta.get()), baseSource(base.File());
  TDeltaHeader header;
  const DeltaError error = ApplyDelta(
      deltaSource, baseSource,
      [&](const uint8_t* data, size_t size) {
        return WriteAll(target.get(), reinterpret_cast<const char*>(data), size);
      },
      header, Pump);
  if (error != DeltaError::None) {
    deltaAtFault = error != DeltaError::SinkFailed && error != DeltaError::TooLarge;
    why = "the delta does not rebuild the update: ";
    why += DeltaErrorText(error);
    return false;
  }
  return true;
}

// What was written, read back: the information file's hash of the full update decides.
bool HasHash(const std::string& updatePath, const TDigest256& wanted, std::string& why) {
  UniqueFileHandle file =
      OpenExisting(updatePath, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_OPEN_REPARSE_POINT);
  VolumeDigest digest;
  if (file) {
    HandleSource source(file.get());
    if (VolumeDigestOf(source, Pump, digest) && digest.Digest == wanted) return true;
  }
  why = "the rebuilt update does not have the SHA-256 the information file names";
  return false;
}

// A delta that did not rebuild on this machine would not the next time either: its update
// comes in full from then on (a later update has another hash, and its delta is tried).
bool RefusedBefore(const TDeltaOffer& offer, std::string& why) {
  if (Original::DeltaRefused() != DigestHex(offer.update)) return false;
  why = "the delta for this update did not rebuild here before";
  return true;
}

bool RebuildSteps(const std::string& deltaPath, const std::string& updatePath,
                  TDeltaOffer& offer, std::string& why) {
  TBase base;
  TDigest256 baseHash{};
  // Whether any delta is offered, and whether this update's was refused before, is known
  // without the base: it is read (all of it, to hash it) only when a delta may be taken.
  if (!DeltasOffered(InfoFile(), offer.update, why) || RefusedBefore(offer, why) ||
      !FindOffer(base, offer, baseHash, why) || !FetchDelta(offer, baseHash, deltaPath, why))
    return false;
  bool deltaAtFault = false;
  if (!Rebuild(base, deltaPath, updatePath, why, deltaAtFault)) {
    if (deltaAtFault) Original::SetDeltaRefused(DigestHex(offer.update));
    return false;
  }
  if (!HasHash(updatePath, offer.update, why)) {
    Original::SetDeltaRefused(DigestHex(offer.update));
    return false;
  }
  if (!TokenMatches(updatePath, dkUpdate)) {
    why = "the rebuilt update is not ours";
    return false;
  }
  return true;
}

}  // namespace

bool RebuildUpdateFromDelta(const TDownloadFolder& folder, const std::string& updatePath,
                            std::string& why, std::string& sizes) {
  const std::string deltaPath = folder.FileFor(dkDelta);
  TDeltaOffer offer;
  const bool rebuilt = RebuildSteps(deltaPath, updatePath, offer, why);
  // The folder is the cycle's own: what is in it was put there by this cycle.
  DeleteFileA(deltaPath.c_str());
  if (!rebuilt) {
    DeleteFileA(updatePath.c_str());
    return false;
  }
  // Appended piece by piece: a concatenation's temporaries each cost their own clean-up.
  sizes = "delta ";
  sizes += TransferSizeText(offer.size);
  sizes += " instead of ";
  sizes += TransferSizeText(FileSize64(updatePath));
  return true;
}
