#include "stub/download_mode_win32.h"

#include "agent/eligibility.h"
#include "agent/test_mode_win32.h"
#include "inet/http_client_win32.h"
#include "inet/prog_bar_win32.h"
#include "package/base_copy_win32.h"
#include "package/handle_source_win32.h"
#include "package/own_file_win32.h"
#include "package/package_reader.h"
#include "package/signer_check_win32.h"
#include "stub/agent_copy.h"
#include "stub/beside_file.h"
#include "stub/format_mb.h"
#include "stub/launch_win32.h"
#include "stub/package_text.h"
#include "stub/process_state_win32.h"
#include "stub/progress_callback_win32.h"
#include "stub/status_window_win32.h"
#include "stub/workspace_win32.h"
#include "ui/msg_box_win32.h"
#include "util/command_line_win32.h"
#include "util/debug_log_win32.h"
#include "util/file_name_rule.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

// A download stub carries no files, so its agent copy is small; anything larger is not read.
constexpr uint64_t AgentCopyLimit = uint64_t(64) << 20;

// What one run of DownloadAndLaunch has found out so far.
struct DownloadRun {
  std::string error;        // empty: all is well; "!": the user declined, nothing is shown
  std::string setupFile;    // the file that is unpacked
  bool cancelled = false;   // the user ended the run: declined, or closed the window
  // The download's own folder: owner-only like the workspace, and held for the run, so that
  // nobody else can plant a partial file in it, swap the file or follow a link.
  HeldFolder folder;
  // The folder has this setup's stable name, so that the next run continues a transfer that
  // ended short; a fresh name is one no later run will find.
  bool stable = false;
  bool transferFailed = false;  // the transfer itself ended with an error or was aborted
  // Open without sharing for as long as this run uses the folder: two runs of one setup share
  // the stable name, and the one that cannot take this lock takes a fresh folder of its own
  // instead of writing into the other's file.
  UniqueFileHandle folderLock;
};

std::string Text(const std::string& key) { return PackageText(ProgramPackage(), key); }
uint8_t Charset() { return uint8_t(ProgramPackage().Charset()); }
bool RunsHidden() { return HasSwitch("/hide") || ProgramPackage().Hidden(); }

// The new file gets the own file's last-write time, read through the pin.
bool CopyOwnLastWriteTime(HANDLE target) {
  FILETIME written{};
  return GetFileTime(OwnFile(), nullptr, nullptr, &written) &&
         SetFileTime(target, nullptr, nullptr, &written);
}

// Whether path names the running file itself, whatever name leads there: a web stub is often
// named like its setup file and started from the folder the setup file would lie in, and taking
// itself for that file would launch its own empty package.
bool IsRunningFile(const std::string& path) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  UniqueFileHandle other = OpenExisting(path, FILE_READ_ATTRIBUTES, share, FILE_ATTRIBUTE_NORMAL);
  FileIdentity selfId, otherId;
  return other && IdentityOf(OwnFile(), selfId) && IdentityOf(other.get(), otherId) &&
         selfId == otherId;
}

bool AskToDownload() {
  int64_t size = StrToInt64Def(ProgramPackage().DownloadSize(), 0);
  std::string question = ReplaceAll(Text("s11"), "<SIZE>", FormatMB(double(size)));
  return ConfirmBox(0, question, Text("Confirm"), Text("BtnText"), Charset(), 0);
}

// Empty when the system reports a connection; otherwise the message, with the system's reason.
std::string ConnectionError() {
  std::string reason;
  if (InternetConnected(reason)) return "";
  std::string text = Text("s12");
  if (!reason.empty()) text += "<P><P>" + reason;
  return text;
}

void Download(HWND progressWindow, const std::string& url, DownloadRun& run) {
  std::string data;
  ConsoleLine("DownloadAndLaunch() - Download " + url);
  HTTP_DownloadFile_Incremental(progressWindow, url, run.setupFile, data,
                                &SharedProgBar(StubProgressCallback), run.error);
  ConsoleLine("DownloadAndLaunch() - Download End");
  run.cancelled = DownloadAborted();
  run.transferFailed = !run.error.empty();
}

// Takes the folder left at the stable name by an earlier run only when it is provably ours
// (HoldOwn). A partial file in it is checked again on its own before it is continued
// (IsSafeToContinueFile).
bool HoldOwnFolder(HeldFolder& folder, const std::string& path) {
  if (folder.HoldOwn(path)) return true;
  ConsolePidLine(" DownloadAndLaunch: not ours, passed over: " + path);
  return false;
}

// Takes the folder's lock; a folder another run holds it for is let go.
bool LockFolder(const std::string& folder, const std::string& fileName, DownloadRun& run) {
  const std::string lock = folder + "\\" + fileName + ".lock";
  run.folderLock.reset(CreateFileA(lock.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
                                       FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
  if (run.folderLock) return true;
  ConsolePidLine(" DownloadAndLaunch: in use, passed over: " + folder);
  run.folder.Release();
  return false;
}

// The download's folder under the temporary folder: the name of this setup (by the stub's
// download token and the file name), so that a transfer that ended short is continued by the
// next run; a fresh name when that one is taken by anything that is not provably ours.
bool MakeDownloadFolder(const std::string& fileName, DownloadRun& run) {
  const std::string base = TempDir(true) + "DOWNLOAD";
  const std::string stable =
      StableFolderName(base, ProgramPackage().DownloadToken(true) + "\n" + LowerCase(fileName));
  auto create = [&](const std::string& path) {
    FolderCreation made = run.folder.Create(path);
    if (made == FolderCreation::Created && !LockFolder(path, fileName, run))
      return FolderCreation::Failed;
    return made;
  };
  auto reuse = [&](const std::string& path) {
    return HoldOwnFolder(run.folder, path) && LockFolder(path, fileName, run);
  };
  auto fresh = [&] { return FreshFolderName(base, RandomWord()); };
  bool reused = false;
  const std::string path = ReuseOrFreshFolder(stable, create, reuse, fresh, reused);
  run.stable = !path.empty() && path == stable;
  return !path.empty();
}

// Asks, checks the connection and downloads url into a folder of this run's own.
void FetchSetupFile(HWND window, const std::string& url, const std::string& fileName,
                    DownloadRun& run) {
  const TGFileInfo& package = ProgramPackage();
  SetStatusText(StatusLine(), Text("s10"), package.FontName(), package.Charset(),
                package.FontSize());
  bool hidden = RunsHidden();
  if (package.AskBeforeDownload() && !hidden && !AskToDownload()) {
    run.error = "!";
    run.cancelled = true;
  }
  std::string offline = ConnectionError();
  if (!offline.empty()) {
    run.error = offline;  // shown even to a user who declined
    run.cancelled = false;
  }
  SetDownloadAborted(false);
  if (run.error.empty() && !MakeDownloadFolder(fileName, run))
    run.error = "Unable to make a folder for the download in " + TempDir(false) + " (" +
                LastErrorText() + ")";
  run.setupFile = run.folder.Path() + "\\" + fileName;
  if (run.error.empty()) Download(hidden ? nullptr : window, url, run);
  // The pauses let a person see where the bar ended and then see it reset; with nothing on
  // screen they would only delay the setup.
  if (!hidden) WaitYield(0, 300);
  StubProgressCallback(ProgressRangeEvent, 0, 10, 0, 1, "");
  if (!hidden) WaitYield(0, 700);
}

// The setup file must carry this stub's download token; an HTML page in its place is named as
// such. The token is read through lock, which keeps the file from being written, renamed or
// deleted from before the comparison until the engine has ended: what was compared is what runs.
void CheckPairing(const std::string& url, HANDLE lock, DownloadRun& run) {
  HandleSource source(lock);
  TGFileInfo setup(source);
  if (!TokensMatch(setup.DownloadToken(true), ProgramPackage().DownloadToken(true)))
    run.error = ExplainDownloadError(run.setupFile, "", url, "Bad Secret Token!", false);
}

UniqueFileHandle LockSetupFile(const std::string& path, std::string& error) {
  UniqueFileHandle lock = OpenExisting(path, GENERIC_READ, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL);
  if (!lock) error = FailureText("Unable to open file: ", path);
  return lock;
}

void ObtainAndLaunch(HWND window, const std::string& workspace, const std::string& location,
                     const std::string& fileName, DownloadRun& run) {
  std::string url = location + "/" + fileName;
  run.setupFile = WithBackslash(location, true) + fileName;
  bool hidden = RunsHidden();
  if (!FileExists(run.setupFile)) FetchSetupFile(window, url, fileName, run);
  UniqueFileHandle pairingLock;
  if (run.error.empty()) pairingLock = LockSetupFile(run.setupFile, run.error);
  if (run.error.empty()) CheckPairing(url, pairingLock.get(), run);
  UniqueFileHandle signerLock;
  if (run.error.empty()) CheckSetupSigner(run.setupFile, signerLock, run.error);
  // The agent's base is the setup file this run installs, read through the lock that held it
  // since the pairing check, beside the agent copy written from this stub.
  const TGFileInfo& package = ProgramPackage();
  if (run.error.empty() && package.CreateAgent() && package.KeepBase() &&
      !package.AgentFileName().empty())
    WriteBaseCopy(pairingLock.get(), workspace);
  if (run.error.empty()) ExtractAndLaunch(workspace, run.setupFile, "", CommandTail(), !hidden);
  signerLock.reset();
  pairingLock.reset();
  run.folderLock.reset();  // its file goes with it
  // A transfer that ended short stays in the setup's own folder for the next run to continue;
  // otherwise the folder goes with everything in it.
  const std::string folder = run.folder.Path();
  if (run.stable && run.transferFailed && FolderHoldsAnything(folder))
    run.folder.Release();
  else if (run.folder.IsHeld() && !run.folder.Remove(true))
    ConsolePidLine(" DownloadAndLaunch: cannot remove " + folder);
}

// A run that ends with an error starts no engine; the exit code says why, as the setup flow's
// does.
void ReportFailure(const DownloadRun& run) {
  if (run.error.empty()) return;
  SetProcessExitCode(run.cancelled ? ExitUserDeclined : ExitSetupFailed);
  if (run.error != "!") ErrorBox(0, run.error, Text("Error"), Text("BtnText"), Charset());
}

void DownloadAndLaunchWith(HWND window, const std::string& workspace, const std::string& location,
                           const std::string& fileName) {
  ConsoleLine("DownloadAndLaunch() - Start");
  DownloadRun run;
  if (IsSafeFileName(fileName))
    ObtainAndLaunch(window, workspace, location, fileName, run);
  else
    run.error = "\"" + fileName + "\" --- Invalid setup file name";
  ReportFailure(run);
  ConsoleLine("DownloadAndLaunch() - End");
}

}  // namespace

void WriteAgentCopy(const std::string& workspace, const std::string& agentName) {
  ConsoleLine("WriteAgentCopy() - Start");
  std::string data;
  if (IsSafeFileName(agentName) && HandleSource(OwnFile()).Size() <= AgentCopyLimit)
    data = ReadOwnFile(AgentCopyLimit);
  std::string target = workspace + "\\" + agentName;
  if (data.empty()) {
    ConsolePidLine(" WriteAgentCopy: no agent copy made of " + ExeFile() + " as " + target);
  } else {
    MakeAgentCopy(data);
    // Created new: never over a file or link somebody put at that name.
    UniqueFileHandle out = CreateNewFile(target, GENERIC_WRITE, FILE_SHARE_READ);
    if (!out || !WriteAll(out.get(), data.data(), data.size()) ||
        !CopyOwnLastWriteTime(out.get()))
      ConsolePidLine(FailureText(" WriteAgentCopy: cannot write ", target));
  }
  ConsoleLine("WriteAgentCopy() - End");
}

void DownloadAndLaunch(const std::string& workspace, const std::string& location,
                       const std::string& fileName) {
  DownloadAndLaunchWith(MainWindow(), workspace, location, fileName);
}

// The file beside the stub counts only when the stub can vouch for it (UseFileBesideStub).
bool TakeFileBeside(const std::string& path) {
  const bool stubSigned = IsOwnFileSigned();
  UniqueFileHandle lock;
  std::string error;
  const bool signerOk = stubSigned && CheckSetupSigner(path, lock, error);
  const bool use = UseFileBesideStub(stubSigned, signerOk, IsElevated());
  if (!use) ConsolePidLine(" Not taken, downloaded instead: " + path);
  return use;
}

void RunDownloadMode(HWND window) {
  const TGFileInfo& package = ProgramPackage();
  std::string location = package.DownloadUrl();
  std::string workspace = WorkspaceDir();
  std::string agentName = package.AgentFileName();
  if (package.CreateAgent() && !agentName.empty()) WriteAgentCopy(workspace, agentName);
  std::string fileName = package.DownloadFileName();
  const std::string beside = ExeDir(true) + fileName;
  if (!package.DownloadOnly() && IsSafeFileName(fileName) && FileExists(beside) &&
      !IsRunningFile(beside) && TakeFileBeside(beside))
    location = ExeDir(false);
  DownloadAndLaunchWith(window, workspace, location, fileName);
}
