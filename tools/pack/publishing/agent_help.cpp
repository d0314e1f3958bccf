// Help texts of the commands that write and check the agent's files, and their dispatch.
#include "publishing/agent_commands.h"

namespace {

// Printed for the settings command by AgentCommandHelp. It is a raw string literal, so
// backslashes, quotes and angle brackets print exactly as written. The literal ends at the first
// closing parenthesis followed by a double quote, so the text must never contain that pair before
// its real end. The option list here is only text: what the command accepts comes from
// SettingsOptionSpecs, so an option added to one must be added to the other by hand.
const char* const SettingsHelp = R"(usage:
  ondrix-pack settings -o FILE|FOLDER --version N [options]

Writes the agent's settings file, which the product's installation puts beside the agent.
The agent reads it under the name of its information file with every extension replaced by
".original" (Product.info gives Product.original): with a FOLDER, --agent-setup FILE (the
setup that installs the agent) or --info-file NAME names it.

Values come from options and from --input FILE, an INI file in UTF-8 with the sections and
keys below (a key the agent does not read is refused); options win over the file. Numbers
used as 32-bit numbers are refused outside 32 bits. Texts are written in the code page of
--charset (0 1252, 238 1250, 204 1251, 161 1253, 162 1254, 177 1255, 178 1256, 186 1257,
163 1258, 222 874, 128 932, 134 936, 129 949, 136 950), or of --codepage N.

How the agent gets started: it asks for administrator rights, and under UAC Windows starts
no such program from a start-up shortcut or a Run key, for administrators and standard
users alike. So the installation, after copying the agent, runs "AGENT.exe /REGISTER"
(elevated): it registers a logon task that starts the agent with the highest rights of the
user who logs on, for the members of the Administrators group (elevated without a prompt).
The uninstaller runs "AGENT.exe /UNREGISTER" before it removes the agent. Both end with exit
code 0, or 1 with the reason in the agent's log; /REGISTER refuses an agent in a folder that
other users may change. The start-up shortcut (--startup-link) does not start the agent
under UAC: keep it only for what an update may remove. A "check for updates" shortcut
(--check-link) should run "AGENT.exe /TEST=2": it prompts for elevation, as an action the
user starts should.

  --version N            [OriginalSetup] VersionOriginal: the installed version (required,
                         above 0); the agent raises it after each update
  --probe-interval S     ProbeSecondsInterval: seconds between probes (default 0: once per
                         agent run; -1: never, except when asked)
  --reask-interval S     ReAskSecondsInterval: seconds before an offer the user declined is
                         made again (default 0: only a new stamp is offered again)
  --probe-last S, --reask-last S, --stamp N
                         ProbeSecondsLast, ReAskSecondsLast, Stamp: written by the agent
                         (default 0)
  --program-name TEXT    ProgramName: PROG_NAME in the question before a check
  --target-dir, --shared-dir, --auxiliary-dir PATH
                         [Directories] TargetDir, SharedDir, AuxiliaryDir: the folders that
                         <InstallDir>, <InstallCommonDir>, <InstallAuxDir> stand for in the
                         information file's RunningProcess (default empty)
  --startup-link, --check-link PATH
                         [UnInstall] StartUpLink, CheckforNewUpdateLink: shortcuts an update
                         may remove (default empty); see above for what each one starts
  --buttons LIST         [MsgBox] BtnText (default |&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|)
  --error-caption, --confirm-caption, --attention-caption TEXT
                         Error, Confirm, Attention: box captions (defaults the same words)
  --charset N            CharSet (default 0); also chooses the texts' code page
  --font-name NAME       FontName (default Tahoma)
  --font-size N          FontSize in points (default 8)
  --text KEY=TEXT        [AutoUpdate] s2 ... s35, repeatable. s3 s4 s5 s31-s35 have English
                         defaults in the agent; s2 and s11-s24 are empty there, so this
                         command writes English texts for them unless --no-default-texts.
                         Texts take the message boxes' markup <B>...</B>, <P> and <T>
  --input FILE           INI file (UTF-8) with any of these keys
  --codepage N           code page of the texts instead of the one of --charset)";

// Help for info, with two usage forms. The update form names the setup with --update; the
// announcement form uses --announce with --inform-file instead. Both need --location, --version
// and exactly one of --identity or --agent-setup. As a raw literal, "<InstallDir>\App.exe" keeps
// its single backslash, which an ordinary literal would need doubled.
const char* const InfoHelp = R"(usage:
  ondrix-pack info -o FILE|FOLDER --update SETUP.exe --location URL --version N
                   (--identity TEXT | --agent-setup FILE) [options]
  ondrix-pack info -o FILE|FOLDER --announce --inform-file FILE --location URL --version N
                   (--identity TEXT | --agent-setup FILE) [options]

Writes the information file that installed agents download from their update location at
every probe. The update setup's name and size are taken from the file; its package token
must pair with the agent's (the --identity the product's setup was built with, or that setup
itself as --agent-setup FILE, which also names the file for a FOLDER). What the agent would
refuse or misread is refused: another product's token, a file name the agent refuses, a
location that is not http:// or https:// (a folder or share only for an agent whose own
update location is one), a version not above every valid version, a number outside 32 bits.

  --update SETUP.exe     the update: NameOfUpdateFile, SizeOfUpdateFile
  --delta NAME.delta     (repeatable) a delta that rebuilds the update from an earlier
                         setup (ondrix-pack delta): section [Delta] with UpdateSHA256 and,
                         per delta, BaseSHA256_i, NameOfDeltaFile_i, SizeOfDeltaFile_i.
                         Refused: a delta cut short or damaged, one made for another
                         update, two from the same base. Agents do not use them yet
  --location URL         DownloadURL_UPDATE: where the update (and inform) file lie
  --version N            VersionNew: the version offered
  --stamp N              Stamp: identity of this offer (default: the version); a new stamp
                         is offered at once even to users who declined the last one
  --valid-versions LIST  ValidVersions: installed versions the offer applies to ("100,101",
                         no blanks; default: every version)
  --shutdown METHOD      ShutDownMethod: "Issue a Message Box", "Using WM_CLOSE",
                         "Using WM_QUIT", "Using Terminate Process" or "Don't Shut Down"
                         (default: none written; the agent then stops nothing and waits 1 s)
  --running-process PATH RunningProcess: the product's program, e.g. <InstallDir>\App.exe
  --restart              RestartProcess: start it again after the update
  --program-name TEXT    ProgramName: PROG_NAME in the agent's questions
  --confirm-download, --confirm-download-force, --confirm-install,
  --confirm-install-force, --background, --inform-finish
                         RequestConfirmationBeforeDownload(Force),
                         RequestConfirmationBeforeInstall(Force), BackgroundUpdate,
                         InformFinish (default off)
  --remove-startup-shortcut, --remove-check-shortcut
                         RemoveStartUpShortcut, RemoveCheckForNewUpdateShortcut
  --announce             [General] AutoInform=1: show the inform file instead of installing
  --inform-file FILE     [AutoInform] NameOfInformFile, SizeOfInformFile (ondrix-pack inform)
  --inform-link URL      DownloadURL_INFORM: the page the inform window's button opens
  --inform-width N, --inform-height N
                         AutoInformW, AutoInformH (default 360 x 360 pixels)
  --charset N, --codepage N
                         code page of ProgramName and RunningProcess (default 1252))";

// Help for inform. The raw literal keeps "{\rtf1 ...}" as printed, where in an ordinary literal
// "\r" would turn into a carriage return. Only -o, --body and one of --identity or --agent-setup
// are required; --charset and --codepage are alternatives.
const char* const InformHelp = R"(usage:
  ondrix-pack inform -o FILE --body TEXT-FILE (--identity TEXT | --agent-setup FILE)
                     [--charset N | --codepage N] [--scramble]

Writes an inform file: the agent's token and the body, a UTF-8 file written in the code page
of --charset (default 0: 1252). The inform window shows the body in a rich-edit control:
plain text, or RTF ({\rtf1 ...}) with bold headings and paragraphs. The message boxes'
<B>/<P> markup is NOT understood there and shows as it stands (a warning says so).
--scramble stores the file scrambled, as the agent can read it.)";

// Help for explain. RunExplain decides the exit status this text describes. It also returns 1 when
// the offered file does not carry the agent's token, or when the printed cycle ends before it does
// anything.
const char* const ExplainHelp = R"(usage:
  ondrix-pack explain --settings FILE --info FILE [--update FILE] [--at DATE] [--manual]
                      [--agent-setup FILE] [--codepage N] [--base FILE]

Runs the installed agent's own chain of tests on a settings file and an information file
and prints each test with its stage and the agent's reason text; then what the agent would
do: which file it downloads from where, which questions it asks, which program it stops and
how, what it records. The size test uses --update FILE, else a file of the offered name
beside the information file. --at DATE ("2026-12-24 18:00" or "24-DEC-2026 18:00:00",
local time) probes at that moment instead of now; --manual as a manual check; with
--agent-setup the token of --update is checked too. --base FILE (the setup an installation
keeps) says which delta the information file offers from it, its size against the full
update's, or why there is none (the agent's own choice). Exit status 0
when the offer would be taken, 1 when not.)";

}  // namespace

// Maps a command name, compared exactly and case-sensitively, to its help text. Every text is a
// string literal, so the returned pointer stays valid for the whole run. Any other name gives
// nullptr, which lets a caller tell these four commands from the rest with one call.
const char* AgentCommandHelp(const std::string& command) {
  if (command == "settings") return SettingsHelp;
  if (command == "info") return InfoHelp;
  if (command == "inform") return InformHelp;
  if (command == "explain") return ExplainHelp;
  return nullptr;
}

// The option table for the same four names, or nullptr for any other. It is the address of the
// table each accessor returns by reference; for explain that is a function-local static, which
// outlives every caller.
const std::vector<OptionSpec>* AgentCommandSpecs(const std::string& command) {
  if (command == "settings") return &SettingsOptionSpecs();
  if (command == "info") return &InfoOptionSpecs();
  if (command == "inform") return &InformOptionSpecs();
  if (command == "explain") return &ExplainOptionSpecs();
  return nullptr;
}

// Runs one of the four commands and returns its exit code, leaving a usage problem in usageError
// for the caller to report. The caller must pass only a name that AgentCommandHelp or
// AgentCommandSpecs accepted, because nothing here refuses an unknown one.
int RunAgentCommand(const std::string& command, const ParsedArgs& args, Console& console,
                    std::string& usageError) {
  if (command == "settings") return RunSettings(args, console, usageError);
  if (command == "info") return RunInfo(args, console, usageError);
  if (command == "inform") return RunInform(args, console, usageError);
  // Every name not matched above, known or not, runs explain.
  return RunExplain(args, console, usageError);
}
