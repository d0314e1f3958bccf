#pragma once
// The setup engine's command line and the names through which the stub and the engine meet.
#include <string>

// "_" and the decimal thread id: names the hand-over atom and the engine's dialog class.
std::string HandOverToken(unsigned long threadId);
std::string HandOverAtomName(const std::string& token);
std::string EngineDialogClass(const std::string& token);

// The launch entry is the engine's file name, optionally followed by "*" and its own arguments.
std::string LaunchEntryFileName(const std::string& launchEntry);
// The caller's parameters, then the trimmed arguments after the launch entry's "*"; trimmed.
std::string EngineParameterText(const std::string& extraParameters,
                                const std::string& launchEntry);

struct EngineLaunch {
  std::string Workspace;        // no trailing backslash
  std::string LaunchEntry;
  std::string ExtraParameters;  // the stub's command tail, or the agent's own parameters
  std::string Token;            // HandOverToken
  std::string RunningFile;      // the running file's full path
  bool IsAgent = false;
};

// The engine's full path: the workspace, "\" and the launch entry's file name.
std::string EnginePath(const EngineLaunch& launch);
// The command line the engine receives: its quoted path, the parameters, " /TH_ID=" and the token,
// " /OriginExe=" with the quoted running file unless the text already names one, and
// " /AutoUpdateProg" for the agent; the CD relaunch switches are removed.
std::string EngineCommandLine(const EngineLaunch& launch);
