#pragma once
// The product's three install folders, which a caller sets before expanding "<InstallDir>",
// "<InstallCommonDir>", "<InstallAuxDir>" and their long forms. Empty until set; kept for the
// life of the process.
#include <string>

struct InstallFolders {
  std::string application;
  std::string common;
  std::string auxiliary;
};

void SetInstallFolders(const std::string& application, const std::string& common,
                       const std::string& auxiliary);
const InstallFolders& CurrentInstallFolders();
