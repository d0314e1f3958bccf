// Naming rules of the run modes.
#include "stub/run_modes.h"

#include <cctype>

#include "util/text.h"

std::string StubClassNameFor(bool isAgent, const std::string& exePath) {
  if (!isAgent) return exePath;
  return ".AutoUpdate." + FileBaseName(ExtractFileName(exePath), false);
}

bool IsWorkspaceFolderName(const std::string& name) {
  const std::string prefix = "SETUP_";
  // Fails on a bare "SETUP_"; a name like "SETUP_x" gets past this test and then fails the digit
  // count below.
  if (name.size() <= prefix.size() || !StartsWithText(name, prefix)) return false;
  size_t i = prefix.size();
  size_t digits = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i, ++digits;
  if (digits == 0 || digits > 5) return false;  // the low word of a packed time
  if (i == name.size()) return true;
  // Anything after the digits must be "_" and exactly eight hexadecimal digits:
  // "SETUP_42_00ff00ff" passes, while "SETUP_42_00ff" and "SETUP_42x" fail.
  if (name[i] != '_' || name.size() - i - 1 != 8) return false;
  for (++i; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool IsSpanCopyPlace(const std::string& exePath, const std::string& tempDir) {
  const std::string name = ExtractFileName(exePath);
  const std::string folder = ExtractFileDir(exePath);
  // The workspace folder's own parent, with a backslash added, must equal tempDir by SameText, so
  // a copy nested one folder deeper does not count.
  return name.size() > 2 && StartsWithText(name, "Y_") &&
         IsWorkspaceFolderName(ExtractFileName(folder)) &&
         SameText(WithBackslash(ExtractFileDir(folder), true), tempDir);
}

bool SpanSwitchesCount(bool levelTwo, bool placeOk, bool folderProven) {
  return levelTwo && placeOk && folderProven;
}
