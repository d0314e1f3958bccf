#include "stub/launch_win32.h"

#include "package/chunk.h"
#include "package/extract_win32.h"
#include "package/handle_source_win32.h"
#include "package/own_file_win32.h"
#include "stub/package_text.h"
#include "package/package_reader.h"
#include "process/process_win32.h"
#include "stub/engine_command.h"
#include "stub/process_state_win32.h"
#include "stub/progress_callback_win32.h"
#include "stub/status_window_win32.h"
#include "stub/temp_space_win32.h"
#include "stub/workspace_win32.h"
#include "ui/msg_box_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {
// The longest the flow waits for its window to paint: the window system may be too busy to.
constexpr int64_t PaintLimitMs = 1000;
// After the engine (and its dialog) ended, the engine's successor may still be about to take the
// hand-over atom; it gets this long, and no longer than it takes.
constexpr int64_t HandOverGraceMs = 1000;

ExtractOptions ExtractOptionsFor(const TGFileInfo& package, const std::string& packageFile,
                                 const std::string& agentName) {
  ExtractOptions options;
  if (IsOwnFilePath(packageFile)) options.FirstVolume = OwnFile();
  options.AgentName = agentName;
  options.KeepBase = !agentName.empty() && package.KeepBase();
  options.AlwaysPrompt = ForcePromptSet();
  options.Charset = package.Charset();
  options.ButtonTexts = PackageText(package, "BtnText");
  options.PromptCaption = PackageText(package, "Attention");
  options.PromptText = PackageText(package, "s8");
  options.Progress = [](int mode, int rangeMin, int rangeMax, const std::string& text, int step,
                        int position) {
    StubProgressCallback(mode, rangeMin, rangeMax, position, step, text);
  };
  return options;
}

ExtractResult Extract(const std::string& packageFile, const std::string& folder,
                      const ExtractOptions& options) {
  ExtractResult result = ExtractPackage(packageFile, folder, options);
  if (!result.ZLibError) return result;
  // A corrupt chunk: the package is reported as bad and nothing is launched.
  ConsolePidLine(" ==== ExtractPackage: EZLibError " + result.ZLibError.Text());
  return ExtractResult{};
}

// The engine file as the extraction created it, opened so that nobody can change, rename or
// remove it until the start has read it; invalid when the workspace or the file at the
// engine's path is no longer the one this run made.
UniqueFileHandle PinEngine(const std::string& folder, const std::string& path,
                           const ExtractResult& extracted) {
  if (!extracted.LaunchFileMade || !IsOwnWorkspace(folder)) return UniqueFileHandle();
  UniqueFileHandle file =
      OpenExisting(path, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_OPEN_REPARSE_POINT);
  FileIdentity found;
  if (file && (!IdentityOf(file.get(), found) || found != extracted.LaunchFile)) file.reset();
  return file;
}

// Starts the engine and waits for it and its dialog; true when it removed the hand-over atom.
bool LaunchEngine(const EngineLaunch& launch, const ExtractResult& extracted,
                  bool foreground) {
  std::string commandLine = EngineCommandLine(launch);
  ConsolePidLine(" ==== WinExec(Engine.exe) >>" + commandLine + "<<");
  std::string atomName = HandOverAtomName(launch.Token);
  GlobalAddAtomA(atomName.c_str());
  UniqueFileHandle pinned = PinEngine(launch.Workspace, EnginePath(launch), extracted);
  if (!pinned) ConsolePidLine(" The workspace or the engine is not the one extracted: not started");
  UniqueHandle process = pinned ? RunProgram(EnginePath(launch), commandLine,
                                             foreground ? SW_SHOW : SW_HIDE, launch.Workspace)
                                : UniqueHandle();
  pinned.reset();
  // Hiding needs no pause of its own: the wait below dispatches messages from its first moment.
  ShowWindow(MainWindow(), SW_HIDE);
  WaitProcess(process.get());
  DWORD code = 0;
  bool ran = process && GetExitCodeProcess(process.get(), &code);
  SetProcessExitCode(ran ? int(code) : ExitSetupFailed);
  WaitWhileWindow(EngineDialogClass(launch.Token), "");
  // Nothing can take the atom when no engine started.
  if (process) WaitUntilYield([&] { return !GlobalFindAtomA(atomName.c_str()); }, HandOverGraceMs);
  ATOM atom = GlobalFindAtomA(atomName.c_str());
  if (atom) GlobalDeleteAtom(atom);
  return atom == 0;
}

bool ExtractAndRun(const std::string& folder, const std::string& packageFile,
                   const TGFileInfo& package, const std::string& agentName,
                   const std::string& extraParameters, bool foreground) {
  ExtractOptions options = ExtractOptionsFor(package, packageFile, agentName);
  if (!IsOwnWorkspace(folder)) {
    // Never extract into a folder this run did not make and hold.
    ConsolePidLine(" No workspace of our own: nothing extracted");
    SetProcessExitCode(ExitSetupFailed);
    return false;
  }
  // The person sees the window before the work starts, and the finished bar before the engine
  // comes up; a hidden window has nothing to show, so neither wait costs it anything.
  if (foreground) ShowWindow(MainWindow(), SW_SHOW);
  WaitPainted(MainWindow(), PaintLimitMs);
  ExtractResult result = Extract(packageFile, folder, options);
  WaitPainted(MainWindow(), PaintLimitMs);
  bool tookOver = false;
  if (!result.LaunchEntry.empty() && result.PackageOk) {
    EngineLaunch launch{folder, result.LaunchEntry, extraParameters,
                        HandOverToken(GetCurrentThreadId()), ExeFile(), IsAgentProgram()};
    tookOver = LaunchEngine(launch, result, foreground);
  } else {
    SetProcessExitCode(result.Cancelled && result.PackageOk ? ExitUserDeclined : ExitSetupFailed);
  }
  if (!result.PackageOk)
    ErrorBox(0, PackageText(package, "s7"), PackageText(package, "Error"), options.ButtonTexts,
             uint8_t(options.Charset));
  return tookOver;
}

// The own file is read through its pin, never by its name.
TGFileInfo PackageInfoOf(const std::string& packageFile) {
  if (!IsOwnFilePath(packageFile)) return TGFileInfo(packageFile);
  HandleSource source(OwnFile());
  return TGFileInfo(source);
}
}  // namespace

bool ExtractAndLaunch(const std::string& workspace, const std::string& packageFile,
                      const std::string& agentName, const std::string& extraParameters,
                      bool foreground) {
  const TGFileInfo package = PackageInfoOf(packageFile);
  if (package.ShowActivityBar()) ShowWindow(ActivityBar(), SW_SHOW);
  SetStatusText(StatusLine(), PackageText(package, "s1"), package.FontName(), package.Charset(),
                package.FontSize());
  std::string folder = workspace;
  if (!TempSpaceOk(folder, package) && FindAlternativeTempDrive()) {
    // No alternative folder (none could be made new) leaves the usual one, never an empty path.
    std::string alternative = AlternativeWorkspaceDir();
    if (!alternative.empty()) folder = alternative;
  }
  ConsoleLine("========= ForegroundOp=" + BoolText(foreground) + " ==========");
  bool tookOver = false;
  if (foreground && !ConfirmTempSpace(folder, package))
    SetProcessExitCode(ExitUserDeclined);
  else
    tookOver = ExtractAndRun(folder, packageFile, package, agentName, extraParameters, foreground);
  RemoveAlternativeWorkspace();
  return tookOver;
}

// Asked of the handle, not the exit code: an engine that ends with the code 259 would otherwise
// look alive for ever. A handle that cannot be waited on ends the wait at once.
void WaitProcess(HANDLE process) { WaitObjectYield(process, -1); }

bool ForcePromptSet() {
  return RegReadString("HKEY_CURRENT_USER\\Software\\Melkorin\\Ondrix\\SpanDisk", "ForcePrompt",
                       "0") == "1";
}
