// Self-removal script text.
#include "stub/delete_script.h"

#include "util/text.h"

namespace {

// In a batch file "%" starts a variable: a path holding one must double it.
std::string BatchPath(const std::string& quote, const std::string& path) {
  // The quote goes outside the doubled percents: with quote " and C:\a%b the result is "C:\a%%b".
  return quote + ReplaceAll(path, "%", "%%") + quote;
}

}  // namespace

std::string DeleteScriptFolderBase(const std::string& tempDir, uint32_t processId) {
  return tempDir + "_DEL_ME_" + IntToStr(processId);
}

std::string DeleteScript(const TDeleteScriptPaths& paths, bool removeFolder,
                         const std::string& quote, int attempts) {
  const std::string eol = "\r\n";
  const std::string exe = BatchPath(quote, paths.Exe);
  std::string systemDir = paths.SystemDir;
  if (systemDir.size() > 3 && systemDir.back() == '\\') systemDir.pop_back();
  std::string script = "CD /D " + BatchPath(quote, systemDir) + eol;
  script += "SET ONDRIX_TRIES=1" + eol;
  script += "GOTO START" + eol;
  script += ":PAUSE" + eol;
  script += "SET /A ONDRIX_TRIES+=1" + eol;
  script += BatchPath(quote, paths.SystemDir + "ping.exe") + " -n 2 127.0.0.1 >NUL" + eol;
  script += ":START" + eol;
  script += "DEL " + exe + eol;
  // ONDRIX_TRIES starts at 1 and grows once per pause. With 60 attempts, DEL runs at most 60 times
  // before the script falls through.
  script += "IF exist " + exe + " IF %ONDRIX_TRIES% LSS " + IntToStr(attempts) + " GOTO PAUSE" +
            eol;
  if (removeFolder) script += "RD " + BatchPath(quote, paths.Folder) + eol;
  // Both commands sit on one line so that RD still runs after the script file is deleted.
  script += "DEL " + BatchPath(quote, paths.Script) + " & RD " +
            BatchPath(quote, paths.ScriptFolder) + eol;
  return script;
}

std::string DeleteScriptCommand(const std::string& systemDir) {
  // With /s, cmd strips the outermost quote pair, leaving ".\_DEL_ME_.BAT" quoted. systemDir must
  // end with a backslash.
  return "\"" + systemDir + "cmd.exe\" /d /v:off /s /c \"\".\\" + DeleteScriptFileName + "\"\"";
}
