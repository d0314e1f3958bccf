// The rule for file names offered by the information file.
#include "agent/offered_name.h"

#include "inet/download_rules.h"
#include "util/file_name_rule.h"
#include "util/text.h"

namespace {

// A name counts as reserved when it equals, ignoring case, the file-name part of a reserved entry,
// or when that reserved file would count as one of its download leftovers; entries with an empty
// file-name part are skipped.
bool HitsReserved(const std::string& name, const std::vector<std::string>& reserved) {
  for (const std::string& entry : reserved) {
    std::string other = ExtractFileName(entry);
    if (other.empty()) continue;
    if (SameText(name, other) || IsDownloadLeftover(name, other)) return true;
  }
  return false;
}

}  // namespace

std::string OfferedFileName(const std::string& name, const std::vector<std::string>& reserved) {
  std::string fileName = ExtractFileName(name);
  // The reserved check runs on the extracted file-name part, so "sub\agent.exe" is refused just
  // like a bare "agent.exe".
  if (!IsSafeFileName(fileName) || HitsReserved(fileName, reserved)) return "";
  return fileName;
}
