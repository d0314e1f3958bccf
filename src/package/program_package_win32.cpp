// The running file as a package.
#include "package/program_package_win32.h"

#include <memory>

#include "package/package_reader.h"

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

void OpenProgramPackage(const std::string& path) { Package() = std::make_unique<TGFileInfo>(path); }

void FreeProgramPackage() { Package().reset(); }
