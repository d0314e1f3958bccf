/*
 * Keeps the three install folders in one function-local static, replaced whole by each
 * SetInstallFolders call and read by reference.
 */
#include "paths/install_folders.h"

namespace {

InstallFolders& Folders() {
  static InstallFolders folders;
  return folders;
}

}  // namespace

void SetInstallFolders(const std::string& application, const std::string& common,
                       const std::string& auxiliary) {
  Folders() = InstallFolders{application, common, auxiliary};
}

const InstallFolders& CurrentInstallFolders() { return Folders(); }
