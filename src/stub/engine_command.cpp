/*
 * Builds the names through which the stub and the setup engine meet, and the engine's command
 * line. One token from HandOverToken is appended to two fixed prefixes, one for the atom and one
 * for the dialog class. The same token goes on the command line after /TH_ID=. EngineCommandLine
 * joins the engine path, the parameters split off the launch entry, the token and the running
 * file, then strips three switches.
 */
#include "stub/engine_command.h"

#include "util/switches.h"
#include "util/text.h"

std::string HandOverToken(unsigned long threadId) {
  std::string token = "_";
  token += std::to_string(threadId);
  return token;
}

std::string HandOverAtomName(const std::string& token) {
  return "JtwpMkjvfwGglgVwcnqDeEsbsny" + token;
}

std::string EngineDialogClass(const std::string& token) {
  return ".SDialog_Class_Name." + token;
}

std::string LaunchEntryFileName(const std::string& launchEntry) {
  return launchEntry.substr(0, launchEntry.find('*'));
}

std::string EngineParameterText(const std::string& extraParameters,
                                const std::string& launchEntry) {
  std::string text = extraParameters;
  size_t star = launchEntry.find('*');
  // For example, extra "/x" and entry "setup.exe* /q " give "/x /q". Empty extra parameters give "
  // /q", which the final Trim turns into "/q".
  if (star != std::string::npos) {
    text += ' ';
    text += Trim(launchEntry.substr(star + 1));
  }
  return Trim(text);
}

std::string EnginePath(const EngineLaunch& launch) {
  return launch.Workspace + "\\" + LaunchEntryFileName(launch.LaunchEntry);
}

std::string EngineCommandLine(const EngineLaunch& launch) {
  // Quoted: a temporary folder with a blank in its path would split it for an engine that
  // reads its arguments by position.
  std::string line = "\"" + EnginePath(launch) + "\"";
  std::string parameters = EngineParameterText(launch.ExtraParameters, launch.LaunchEntry);
  if (!parameters.empty()) line += " " + parameters;
  line += " /TH_ID=" + launch.Token;
  // The whole line is searched, parameters included, so an /OriginExe= the caller already passed
  // is kept and no second one is added.
  if (line.find("/OriginExe=") == std::string::npos)
    line += " /OriginExe=\"" + launch.RunningFile + "\"";
  if (launch.IsAgent) line += " /AutoUpdateProg";
  // The removals run last, so these switches are dropped even when they come from the caller's
  // parameters or the launch entry.
  line = RemoveSwitch(line, "/SpanCdLvl=");
  line = RemoveSwitch(line, "/SpanHold=");
  return RemoveSwitch(line, "/SpanDiskFName1=");
}
