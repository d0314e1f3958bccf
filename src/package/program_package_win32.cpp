// The running file as a package.
#include "package/program_package_win32.h"

#include <memory>

#include "package/handle_source_win32.h"
#include "package/own_file_win32.h"
#include "package/package_reader.h"
#include "util/debug_log_win32.h"

namespace {

std::unique_ptr<TGFileInfo>& Package() {
  static std::unique_ptr<TGFileInfo> package;
  return package;
}

}  // namespace

const TGFileInfo& ProgramPackage() {
  static const TGFileInfo empty;
  return Package() ? *Package() : empty;
}

// The running program's own file is read through its pin; one that cannot be pinned is read as
// no package at all, since nothing of it may be trusted. (Tests open other files by name.)
void OpenProgramPackage(const std::string& path) {
  if (!IsOwnFilePath(path)) {
    Package() = std::make_unique<TGFileInfo>(path);
    return;
  }
  if (OwnFile() == INVALID_HANDLE_VALUE) {
    ConsolePidLine(" The program's own file cannot be held as the running image: " + path);
    Package() = std::make_unique<TGFileInfo>();
    return;
  }
  HandleSource source(OwnFile());
  Package() = std::make_unique<TGFileInfo>(source);
}

void FreeProgramPackage() { Package().reset(); }
