// The kept pieces of cut update and delta downloads, made and taken through the one mechanism
// for folders in places another user may write.
#include "agent/partial_folder_win32.h"

#include <windows.h>

#include "agent/agent_settings_win32.h"
#include "inet/download_rules.h"
#include "inet/resume_validator.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

// Fixed names: nothing of the information file's choice becomes a local name. The records lie
// outside the "name.*" pattern a transfer clears up beside its destination.
const char* PieceName(TDownloadKind kind) {
  return kind == dkDelta ? "update.delta" : "update.exe";
}
const char* RecordName(TDownloadKind kind) {
  return kind == dkDelta ? "offer-delta.txt" : "offer-update.txt";
}

// Held from the first use to the end of the process: between two probes nobody can rename,
// remove or swap the folder.
HeldFolder& Held() {
  static HeldFolder held;
  return held;
}

// The folder made new, or the one an earlier copy left when it is provably ours. No fresh name
// is taken instead: the next copy would not find it.
bool HoldFolder() {
  const std::string wanted = WithBackslash(PartialFolderPath(), false);
  HeldFolder& held = Held();
  if (held.IsHeld() && held.IsAt(wanted)) return true;
  held.Release();
  bool reused = false;
  const std::string folder = ReuseOrFreshFolder(
      wanted, [&](const std::string& path) { return held.Create(path); },
      [&](const std::string& path) { return held.HoldOwn(path); }, [] { return std::string(); },
      reused, 0);
  if (!folder.empty() && held.IsHeld()) return true;
  held.Release();
  LogLine("  " + wanted + " cannot be made or is not provably ours: a cut download starts over");
  return false;
}

// The record as it stands, read only when it is a plain file no longer than a record can be.
std::string ReadRecord(const std::string& path) {
  UniqueFileHandle file = OpenExisting(path, GENERIC_READ, FILE_SHARE_READ,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      info.nFileSizeHigh != 0 || info.nFileSizeLow > PartialRecordLimit)
    return "";
  std::string text(info.nFileSizeLow, '\0');
  DWORD read = 0;
  if (!text.empty() && (!ReadFile(file.get(), text.data(), DWORD(text.size()), &read, nullptr) ||
                        read != text.size()))
    return "";
  return text;
}

// Removes every piece of the kind that the transfer is not to continue, with its validator.
// The complete file itself (a move that never happened) goes as well. False when something
// could not be removed: the transfer could not make its file under that name.
bool Sweep(const std::string& folder, const TPartialOffer& offer, bool recordMatches) {
  const std::string piece = PieceName(offer.kind);
  WIN32_FIND_DATAA found{};
  UniqueFindHandle find(FindFirstFileA((folder + piece + "*").c_str(), &found));
  if (!find) return true;
  bool removed = true;
  do {
    const std::string name = found.cFileName;
    const bool isPiece =
        IsDownloadLeftover(piece, name) && !EndsWithText(name, ResumeRecordSuffix);
    if (!isPiece && !SameText(name, piece)) continue;
    TPartialFacts facts;
    facts.recordMatches = recordMatches;
    facts.plainFile =
        !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    facts.size = (int64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    if (isPiece && KeepPartial(offer, facts)) continue;
    removed = RemoveTree(folder + name, true) && removed;
    if (isPiece) DeleteFileA(ResumeRecordPath(folder + name).c_str());
  } while (FindNextFileA(find.get(), &found));
  return removed;
}

}  // namespace

std::string PartialFolderPath() { return AgentFolder() + "X_Partial\\"; }

std::string PartialTarget(const TPartialOffer& offer) {
  if (!CanContinue(offer) || !HoldFolder()) return "";
  const std::string folder = WithBackslash(Held().Path(), true);
  const std::string record = folder + RecordName(offer.kind);
  const std::string wanted = PartialOfferRecord(offer);
  const bool matches = ReadRecord(record) == wanted;
  // What cannot be removed is left alone (never entered or written through), and this
  // transfer goes straight to the cycle's folder.
  if (!Sweep(folder, offer, matches)) {
    LogLine("  " + folder + " holds what cannot be removed: the download is not kept there");
    return "";
  }
  // Without its record a piece could not be told from another offer's: no record, no piece.
  if (!matches && !ReplaceByNewFile(record, wanted)) {
    LogLine(FailureText("  Unable to write file: ", record));
    Sweep(folder, offer, false);
    return "";
  }
  if (matches) LogLine("  A cut download of " + offer.name + " may be continued");
  return folder + PieceName(offer.kind);
}

bool TakeComplete(TDownloadKind kind, const std::string& partial, const std::string& target,
                  std::string& error) {
  if (!MoveFileExA(partial.c_str(), target.c_str(), 0)) {
    error = FailureText("Unable to write file: ", target);
    DeleteFileA(partial.c_str());
    return false;
  }
  HeldFolder& held = Held();
  if (!held.IsHeld()) return true;
  const std::string folder = WithBackslash(held.Path(), true);
  DeleteFileA((folder + RecordName(kind)).c_str());
  if (!FolderHoldsAnything(folder)) held.Remove(true);
  return true;
}

void DropPartials() {
  HeldFolder& held = Held();
  const std::string wanted = WithBackslash(PartialFolderPath(), false);
  if (!held.IsHeld() || !held.IsAt(wanted)) {
    held.Release();
    if (!DirectoryExists(wanted) || !held.HoldOwn(wanted)) return;
  }
  held.Remove(true);
}
