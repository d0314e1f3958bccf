#pragma once
// The folder the update and inform files are fetched into. The information file only names
// what to fetch; the file always lands under a fixed name of ours in a folder the agent made new
// for this one cycle, beside itself and open to its owner only, and the whole folder goes when
// the cycle ends. So no name in that file can make the agent overwrite or delete a file it did
// not make there (the product's own files, the agent's settings under an 8.3 alias, the
// transfer's "name.*" leftovers).
#include <string>

#include "agent/eligibility.h"
#include "util/safe_folder_win32.h"

class TDownloadFolder {
public:
  TDownloadFolder() = default;
  TDownloadFolder(const TDownloadFolder&) = delete;
  TDownloadFolder& operator=(const TDownloadFolder&) = delete;
  ~TDownloadFolder();

  // Makes the folder new in the agent's folder, owner-only, and holds it open for the cycle. A
  // leftover of an earlier cycle of ours is removed first; a link or a folder that is not ours
  // is never used, entered or removed: a fresh unpredictable name is taken instead. False, with
  // the reason, when no folder can be made new.
  bool Create(std::string& error);
  // The local file of an update (kind 2), inform file (kind 3) or delta (kind 4); empty before
  // Create.
  std::string FileFor(TDownloadKind kind) const;
  // Removes the folder with what is in it; also done when the object goes.
  void Remove();

private:
  HeldFolder held_;
};

// The folder's usual path in the agent's folder, with a trailing backslash.
std::string DownloadFolderPath();
