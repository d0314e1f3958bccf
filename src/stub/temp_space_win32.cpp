#include "stub/temp_space_win32.h"

#include <windows.h>

#include <cctype>
#include <random>

#include "stub/package_text.h"
#include "package/package_reader.h"
#include "stub/format_mb.h"
#include "stub/workspace.h"
#include "ui/msg_box_win32.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {
std::string alternativeBase;
std::string alternativeWorkspace;

// 10000 to 100000 inclusive, from a generator seeded afresh for every draw.
std::string RandomNumber() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  std::mt19937 generator(uint32_t(counter.QuadPart) ^ GetTickCount());
  return IntToStr(std::uniform_int_distribution<int>(10000, 100000)(generator));
}

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

// Free bytes of the drive, measured only when a file can really be written there. The probe
// folder is a new one of this user's own, so the test file lands nowhere another user prepared.
double ProbeFreeSpace(char letter) {
  const std::string root = DriveRoot(letter);
  const bool tempExists = DirectoryExists(root + "TEMP");
  int attempt = 0;
  std::string folder = CreateFreshFolder(
      [&] { return ProbeFolderName(root, tempExists, attempt++, RandomNumber()); },
      CreateOwnerOnlyFolder);
  if (folder.empty()) return 0;
  WriteFileData(folder + "\\~aa.tmp", "aa", 0, false);
  double freeBytes = FileExists(folder + "\\~aa.tmp") ? DiskFreeBytes(folder) : 0;
  DeleteTree(folder, false);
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
  if (alternativeWorkspace.empty() && !alternativeBase.empty()) {
    alternativeWorkspace = CreateFreshFolder(
        [] { return AlternativeWorkspaceName(alternativeBase, RandomNumber()); },
        CreateOwnerOnlyFolder);
  }
  return alternativeWorkspace;
}

void RemoveAlternativeWorkspace() {
  if (!alternativeWorkspace.empty()) DeleteTree(alternativeWorkspace, false);
}

bool TempSpaceOk(const std::string& folder, const std::string& packageFile) {
  double needed = TGFileInfo(packageFile).RequiredSpace(folder);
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
