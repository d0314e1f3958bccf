// Self-removal script text.
#include "stub/delete_script.h"

#include "util/text.h"

namespace {

// In a batch file "%" starts a variable: a path holding one must double it.
std::string BatchPath(const std::string& quote, const std::string& path) {
  return quote + ReplaceAll(path, "%", "%%") + quote;
}

}  // namespace

std::string DeleteScriptName(const std::string& tempDir, uint32_t processId) {
  return tempDir + "_DEL_ME_" + IntToStr(processId) + ".BAT";
}

std::string DeleteScript(const std::string& exePath, const std::string& folder,
                         const std::string& batchFile, bool removeFolder,
                         const std::string& quote, int attempts) {
  const std::string eol = "\r\n";
  const std::string exe = BatchPath(quote, exePath);
  std::string script = "SET ONDRIX_TRIES=1" + eol;
  script += "GOTO START" + eol;
  script += ":PAUSE" + eol;
  script += "SET /A ONDRIX_TRIES+=1" + eol;
  script += "ping -n 2 127.0.0.1 >NUL" + eol;
  script += ":START" + eol;
  script += "DEL " + exe + eol;
  script += "IF exist " + exe + " IF %ONDRIX_TRIES% LSS " + IntToStr(attempts) + " GOTO PAUSE" +
            eol;
  if (removeFolder) script += "RD " + BatchPath(quote, folder) + eol;
  script += "DEL " + BatchPath(quote, batchFile) + eol;
  return script;
}
