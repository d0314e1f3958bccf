// Self-removal script text.
#include "stub/delete_script.h"

std::string DeleteScript(const std::string& exePath, const std::string& folder,
                         const std::string& batchFile, bool removeFolder,
                         const std::string& quote) {
  const std::string eol = "\r\n";
  std::string script = ":START" + eol;
  script += "DEL " + quote + exePath + quote + eol;
  script += "IF exist " + quote + exePath + quote + " GOTO START" + eol;
  if (removeFolder) script += "RD " + quote + folder + quote + eol;
  script += "DEL " + quote + batchFile + quote + eol;
  return script;
}
