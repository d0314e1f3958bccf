// The rule for file names offered by the information file.
#include "agent/offered_name.h"

#include "inet/download_rules.h"
#include "util/text.h"

namespace {

bool HasForbiddenCharacter(const std::string& name) {
  for (unsigned char c : name)
    if (c < 32 || std::string_view("*?\"<>|").find(char(c)) != std::string_view::npos)
      return true;
  return false;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 are devices whatever extension follows.
bool IsDeviceName(const std::string& name) {
  std::string stem = UpperCase(name.substr(0, name.find('.')));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (StartsWith(stem, "COM") || StartsWith(stem, "LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  return !HasForbiddenCharacter(name) && !IsDeviceName(name);
}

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
  if (!IsPlainName(fileName) || HitsReserved(fileName, reserved)) return "";
  return fileName;
}
