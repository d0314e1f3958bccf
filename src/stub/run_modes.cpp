// Naming rules of the run modes.
#include "stub/run_modes.h"

#include "util/text.h"

std::string StubClassNameFor(bool isAgent, const std::string& exePath) {
  if (!isAgent) return exePath;
  return ".AutoUpdate." + FileBaseName(ExtractFileName(exePath), false);
}
