#include "stub/temp_space_win32.h"

#include <windows.h>

#include <cctype>

#include "stub/package_text.h"
#include "package/package_reader.h"
#include "stub/format_mb.h"
#include "stub/workspace.h"
#include "ui/msg_box_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {
std::string alternativeBase;
HeldFolder alternativeWorkspace;

// 10000 to 100000 inclusive, drawn from the system's random source.
std::string RandomNumber() { return IntToStr(10000 + int(RandomWord() % 90001u)); }

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

// Creates the folder new and holds it, but only inside a parent nobody else can change: a
// drive root, or a folder of its own that no other user may write, rename or re-permission.
FolderCreation CreateInSafeParent(const std::string& path, HeldFolder& held) {
  const std::string parent = ExtractFileDir(path);
  if (!IsSafeParentFolder(parent)) {
    ConsolePidLine(" " + parent + " may be changed by others: no folder made in it");
    return FolderCreation::Failed;
  }
  return held.Create(path);
}

// Free bytes of the drive, measured only when a file can really be written there. The probe
// folder is a new one of this user's own in a safe parent, so the test file lands nowhere
// another user prepared; a drive that keeps no access lists cannot give such a folder at all.
double ProbeFreeSpace(char letter) {
  const std::string root = DriveRoot(letter);
  if (!KeepsAccessLists(root)) {
    ConsolePidLine(" " + root + " keeps no access lists: not used for the workspace");
    return 0;
  }
  const bool tempExists = DirectoryExists(root + "TEMP");
  int attempt = 0;
  HeldFolder probe;
  std::string folder = CreateFreshFolder(
      [&] { return ProbeFolderName(root, tempExists, attempt++, RandomNumber()); },
      [&](const std::string& name) { return CreateInSafeParent(name, probe); });
  if (folder.empty()) return 0;
  UniqueFileHandle file = CreateNewFile(folder + "\\~aa.tmp", GENERIC_WRITE, 0);
  bool wrote = file && WriteAll(file.get(), "aa", 2);
  file.reset();
  double freeBytes = wrote && FileExists(folder + "\\~aa.tmp") ? DiskFreeBytes(folder) : 0;
  probe.Remove(false);
  return freeBytes;
}
}  // namespace

bool FindAlternativeTempDrive() {
  if (!alternativeBase.empty()) return true;
  std::string temp = TempDir(true);
  char tempLetter = temp.empty() ? '\0' : char(std::toupper(uint8_t(temp[0])));
  char best = tempLetter;
  double bestFree = 0;
  for (char letter : {'C', 'D', 'E'}) {
    if (GetDriveTypeA(DriveRoot(letter).c_str()) != DRIVE_FIXED) continue;
    double freeBytes = ProbeFreeSpace(letter);
    if (freeBytes > bestFree) {
      best = letter;
      bestFree = freeBytes;
    }
  }
  if (best != tempLetter) {
    alternativeBase = DriveRoot(best) + "TEMP";
    if (DirectoryExists(alternativeBase)) alternativeBase += "\\TEMP";
  }
  return !alternativeBase.empty();
}

std::string AlternativeWorkspaceDir() {
  if (!alternativeWorkspace.IsHeld() && !alternativeBase.empty()) {
    CreateFreshFolder([] { return AlternativeWorkspaceName(alternativeBase, RandomNumber()); },
                      [](const std::string& name) {
                        return CreateInSafeParent(name, alternativeWorkspace);
                      });
  }
  return alternativeWorkspace.IsHeld() ? alternativeWorkspace.Path() : std::string();
}

void RemoveAlternativeWorkspace() {
  if (alternativeWorkspace.IsHeld()) alternativeWorkspace.Remove(false);
}

bool IsOwnAlternativeWorkspace(const std::string& folder) {
  return alternativeWorkspace.IsHeld() && SameText(folder, alternativeWorkspace.Path()) &&
         alternativeWorkspace.IsAt(folder);
}

bool TempSpaceOk(const std::string& folder, const TGFileInfo& package) {
  double needed = package.RequiredSpace(folder);
  return needed < DiskFreeBytes(folder) && DirectoryExists(folder);
}

std::string TempSpaceQuestion(const std::string& folder, const TGFileInfo& package,
                              double needed, double freeBytes) {
  std::string drive;
  if (!folder.empty()) drive = std::string(1, char(std::toupper(uint8_t(folder[0])))) + ":";
  std::string message;
  if (package.ConfirmTempDrive()) message = PackageText(package, "s2");
  if (needed >= freeBytes) message = PackageText(package, "s3");
  if (message.empty()) return message;
  message += PackageText(package, "s4") + PackageText(package, "s5") + PackageText(package, "s6");
  message = ReplaceAll(message, "<DRIVE>", drive);
  message = ReplaceAll(message, "<SPACE_REQ>", FormatMB(needed));
  return ReplaceAll(message, "<SPACE_AVAIL>", FormatMB(freeBytes));
}

bool ConfirmTempSpace(const std::string& folder, const TGFileInfo& package) {
  std::string question = TempSpaceQuestion(folder, package, package.RequiredSpace(folder),
                                           DiskFreeBytes(folder));
  if (question.empty()) return true;
  return ConfirmBox(0, question, PackageText(package, "Confirm"), PackageText(package, "BtnText"),
                    uint8_t(package.Charset()), 0);
}
