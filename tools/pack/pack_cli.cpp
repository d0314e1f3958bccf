/*
 * Runs the ondrix-pack command line. RunPackTool wraps the console so every line goes through
 * PrintableText, then RunCommand chooses the command by its first argument. help and --version are
 * answered at once. HelpFor doubles as the list of known commands, so a name with no help text is
 * rejected. delta parses its own arguments; build, the agent commands and the inspect commands
 * each parse with their own option specs, answer --help, then run. A wrong command line goes
 * through Usage, and running out of memory anywhere below ends in one line.
 */
#include "pack_cli.h"

#include <new>
#include <stdexcept>

#include "building/build_command.h"
#include "common/charset_text.h"
#include "common/options.h"
#include "common/printable_text.h"
#include "delta/delta_command.h"
#include "inspecting/inspect_commands.h"
#include "publishing/agent_commands.h"

namespace {
// A raw string: its line breaks are part of the text that Help prints with OutLines.
const char* const MainHelp = R"(ondrix-pack: builds and inspects setup packages of the Ondrix launcher, and writes and
checks the files through which its auto-update agent takes an update

usage:
  ondrix-pack build --stub STUB.exe -o SETUP.exe --launch "NAME* ARGS" [options] INPUT...
  ondrix-pack build --stub STUB.exe -o WEB.exe --download-url URL --download-file NAME [options]
  ondrix-pack list [--texts] [--codepage N] PACKAGE
  ondrix-pack verify PACKAGE
  ondrix-pack extract [--codepage N] PACKAGE -o FOLDER
  ondrix-pack settings -o FILE --version N [options]        (the agent's settings file)
  ondrix-pack info -o FILE --update SETUP.exe --location URL --version N
                   (--identity TEXT | --agent-setup FILE) [options]  (the information file)
  ondrix-pack inform -o FILE --body TEXT-FILE (--identity TEXT | --agent-setup FILE)
  ondrix-pack explain --settings FILE --info FILE [--update FILE] [--at DATE]
  ondrix-pack delta --from OLD.exe --to NEW.exe -o NAME.delta      (a delta update)
  ondrix-pack help [COMMAND]      (or: ondrix-pack COMMAND --help)
  ondrix-pack --version

PACKAGE is a setup executable or the first file of a volume set; further volumes
(PACKAGE.002, PACKAGE.003, ...) are found beside it. Exit status: 0 success,
1 failure (with a one-line error), 2 wrong command line. Texts, names and paths on the
command line and in language files are UTF-8.)";

const char* const BuildHelp = R"(usage:
  ondrix-pack build --stub STUB.exe -o SETUP.exe --launch "NAME* ARGS" [options] INPUT...
  ondrix-pack build --stub STUB.exe -o WEB.exe --download-url URL
                    (--download-file NAME | --download-setup SETUP.exe) [options]

Writes a setup executable: the stub, the header blocks, the files as chunks and the trailer.
Output goes to a temporary name first: a failed build leaves nothing behind.

Inputs:
  INPUT...                  files (packed under their own name) and folders (packed with
                            their contents; subfolders become "sub\name")
  --stub FILE               the stub executable (required)
  -o, --output FILE         the setup file to write (required)
  --launch "NAME* ARGS"     the packed file the stub starts after unpacking, "*", then
                            its arguments, e.g. "Engine.exe* /X" (required with inputs)
Compression and volumes:
  --level N                 0 stores the files, 1 to 9 compress (default 9); what does
                            not compress is stored. Every chunk, stored ones included, is
                            a zlib stream whose Adler-32 the stub checks while unpacking:
                            a damaged chunk stops the setup before the engine starts
  --raw-store               store what does not compress (everything at --level 0) as raw
                            chunks without a zlib stream: a few bytes smaller per 64 KiB,
                            but UNCHECKED: damage in them is unpacked and installed
  --chunk-size SIZE         largest piece of a file in one chunk (4K to 255M; default 4M,
                            or half the volume size when that is smaller); bounds the
                            memory the stub needs per chunk
  --volume-size SIZE        split into volumes of at most SIZE bytes (at least 4K):
                            OUTPUT, OUTPUT.002, OUTPUT.003, ... (an OUTPUT named x.001
                            continues with x.002)
  --span-cd                 the volumes lie on several CDs
Speed and output:
  --jobs N                  compress on N threads (1 to 256; default: one per hardware
                            thread); the package is byte for byte the same for any N.
                            Each thread holds about two chunks in memory at a time
  --quiet                   no progress line (it is shown on standard error only when
                            that is a terminal: bytes packed, rate and time left)
Texts:
  --product NAME            product name for the window title and the disk prompt caption
  --language FILE           a language section file (repeatable): first line the section
                            name (e.g. German), then key=value lines; empty lines and lines
                            starting with "#" are skipped. A section called English changes
                            the built-in English texts. UTF-8 (or UTF-16 with a byte order
                            mark), written in the code page of the section's Charset
                            (0 1252, 238 1250, 204 1251, 161 1253, 162 1254, 177 1255,
                            178 1256, 186 1257, 163 1258, 222 874, 128 932, 134 936,
                            129 949, 136 950); a file that is not UTF-8 is packed as it is
  --codepage N              code page of file names and the other names above (default
                            1252), and of sections whose Charset the list above lacks
Configuration:
  --identity TEXT           product identity for the package token (default: made up and
                            printed); up to 12 characters give the usual 34-character token
  --update-url URL          update location of the auto-update agent (default "http:")
  --info-file NAME          information file of the agent (default ".info")
  --agent-name NAME         file name of the auto-update agent (default ".exe")
  --create-agent            write the agent when unpacking (needs --agent-name)
  --keep-base               the setup also writes itself, byte for byte, as X_Base\base.exe
                            beside the agent (needs --create-agent), so that the first
                            update can come as a delta from it; a download stub writes
                            the setup file it downloaded. Older stubs ignore it
  --agent-log               the agent writes its diagnostic log
  --hidden                  run hidden, as the /hide switch does
  --show-activity-bar       show the activity bar while unpacking
  --confirm-temp-drive      ask before unpacking even when the temp drive has room
Download mode (a stub without files that fetches its setup file):
  --download-url URL        location of the setup file, without the file name
  --download-file NAME      file name of the setup file
  --download-setup FILE     a setup file built with --download-identity: its name, size
                            and download token are taken from it
  --download-identity TEXT  identity of the download token; build the setup file with the
                            same one (default for a download stub: made up and printed)
  --download-size SIZE      size shown in the download question (default: the size of the
                            --download-setup file, else 0)
  --download-always         download even when the setup file lies beside the stub
  --ask-before-download     ask the user before downloading
A setup build given --download-identity carries the download token that pairs it with
download stubs of the same identity.

SIZE is a byte count with an optional K, M or G suffix (binary multiples).)";

const char* const ListHelp = R"(usage: ondrix-pack list [--texts] [--codepage N] PACKAGE

Prints every volume's trailer, the header blocks (with --texts every language text) and one
line per chunk: its volume, offset, length, form, name, date and size. The form is "zlib,
checked" for a zlib stream (compressed or stored), whose Adler-32 the stub checks, and "raw,
unchecked" for a raw stored chunk (--raw-store), which carries no check. Texts and names
are printed in UTF-8: each language section from its Charset's code page, names from the
package code page N (default 1252).)";

const char* const VerifyHelp = R"(usage: ondrix-pack verify PACKAGE

Checks every volume's magic number, bounds and checksum, and that every chunk inflates,
passes its Adler-32 check and names a file that stays inside the target folder. Each chunk
that fails is reported with its volume, offset and file name; raw stored chunks carry no
check and are counted in a note. Exit status 1 when a check fails.)";

const char* const ExtractHelp = R"(usage: ondrix-pack extract [--codepage N] PACKAGE -o FOLDER

Writes the packed files into FOLDER (created when missing) as the stub would: chunks of one
name are appended to one file, file times are set. A name that is absolute, has a drive or
device part or would leave FOLDER is refused and reported (exit status 1). Every file is
created new (a file an earlier extraction left is replaced); a link found at a file's or a
folder's name is never followed, and that file is refused. Names are read in the package code
page N (default 1252) and written in UTF-8.)";

// Returns null for any name that is not a command; RunCommand uses that to refuse unknown
// commands, and Help to refuse unknown topics. Agent commands are asked between build and the
// inspect commands.
const char* HelpFor(const std::string& command) {
  if (command == "build") return BuildHelp;
  if (const char* text = AgentCommandHelp(command)) return text;
  if (command == "list") return ListHelp;
  if (command == "verify") return VerifyHelp;
  if (command == "extract") return ExtractHelp;
  if (command == "delta") return DeltaCommandHelp();
  return nullptr;
}

// The hint names the command's own help when there is one: Usage(console, "list", "expected one
// PACKAGE") prints "ondrix-pack: expected one PACKAGE (see: ondrix-pack list --help)".
int Usage(Console& console, const std::string& command, const std::string& error) {
  console.Err("ondrix-pack: " + error + " (see: ondrix-pack " +
              (command.empty() ? "--help" : command + " --help") + ")");
  return ExitUsage;
}

// Only the first topic counts; "help list extract" shows the list text and ignores the rest.
int Help(Console& console, const std::vector<std::string>& topics) {
  const char* text = topics.empty() ? MainHelp : HelpFor(topics[0]);
  if (!text) return Usage(console, "", "no help on " + topics[0]);
  OutLines(console, text);
  return ExitOk;
}

// verify accepts only --help. list adds --texts, list and extract take --codepage with a value,
// and extract takes --output with a value.
std::vector<OptionSpec> InspectSpecs(const std::string& command) {
  std::vector<OptionSpec> specs = {{"--help"}};
  if (command == "list") specs.push_back({"--texts"});
  if (command == "list" || command == "extract") specs.push_back({"--codepage", true});
  if (command == "extract") specs.push_back({"--output", true});
  return specs;
}

// Exactly one PACKAGE is required. The code page starts at DefaultCodePage and is replaced only
// when CodePageFrom finds --codepage. A command that is neither list nor verify is run as extract,
// which also needs --output.
int RunInspect(const std::string& command, const ParsedArgs& args, Console& console) {
  if (args.Positional.size() != 1)
    return Usage(console, command, "expected one PACKAGE");
  const std::string& package = args.Positional[0];
  int codePage = DefaultCodePage;
  std::string error;
  if (!CodePageFrom(args, codePage, error)) return Usage(console, command, error);
  if (command == "list") return RunList(package, args.Has("--texts"), codePage, console);
  if (command == "verify") return RunVerify(package, console);
  if (!args.Has("--output")) return Usage(console, command, "-o FOLDER is required");
  return RunExtract(package, args.Get("--output"), codePage, console);
}
// An empty argument list is a usage error; rest holds everything after the command name.
int RunCommand(const std::vector<std::string>& args, Console& console) {
  if (args.empty()) return Usage(console, "", "no command given");
  const std::string& command = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "help" || command == "--help" || command == "-h") return Help(console, rest);
  if (command == "--version") {
    console.Out("ondrix-pack 1.0");
    return ExitOk;
  }
  // The command is checked before any option is parsed, so an unknown command is reported as such
  // rather than as a bad option.
  if (!HelpFor(command)) return Usage(console, "", "unknown command " + command);
  // delta gets its arguments unparsed and does its own parsing and help.
  if (command == "delta") return RunDeltaCommand(rest, console);
  bool build = command == "build";
  ParsedArgs parsed;
  std::string error;
  const std::vector<OptionSpec>* agentSpecs = AgentCommandSpecs(command);
  const std::vector<OptionSpec>& specs =
      build ? BuildOptionSpecs() : agentSpecs ? *agentSpecs : InspectSpecs(command);
  if (!ParseArgs(rest, specs, parsed, error)) return Usage(console, command, error);
  // --help is seen only once the arguments parse with the command's specs, and then it wins over
  // running the command.
  if (parsed.Has("--help")) return Help(console, {command});
  if (agentSpecs) {
    int status = RunAgentCommand(command, parsed, console, error);
    // Only ExitUsage gets the usage hint; any other status, success or failure, is passed on as it
    // is.
    return status == ExitUsage ? Usage(console, command, error) : status;
  }
  if (!build) return RunInspect(command, parsed, console);
  BuildOptions options;
  // Option values are checked into BuildOptions first; a bad value is a usage error, not a build
  // failure.
  if (!BuildOptionsFrom(parsed, options, error)) return Usage(console, command, error);
  return RunBuild(options, console);
}

// What a command prints goes through PrintableText, whatever file it came from.
Console PrintableConsole(Console& console) {
  // The lambdas hold a reference to console, so the returned Console must not outlive it.
  Console printable{[&console](const std::string& line) { console.Out(PrintableText(line)); },
                    [&console](const std::string& line) { console.Err(PrintableText(line)); }};
  // Status is wrapped only when the original has one, so code that tests Status still sees whether
  // a progress line is wanted.
  if (console.Status)
    printable.Status = [&console](const std::string& text, bool end) {
      console.Status(PrintableText(text), end);
    };
  return printable;
}
}  // namespace

// A hostile file can ask for more memory than there is (a length, a count, a chunk that
// inflates without end): the command then ends with one line, as any other failure does,
// instead of an abort.
int RunPackTool(const std::vector<std::string>& args, Console& console) {
  // std::bad_alloc and std::length_error from anywhere in the command end here; the empty handlers
  // fall through to the single error line, which is written to the unwrapped console.
  Console printable = PrintableConsole(console);
  try {
    return RunCommand(args, printable);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  console.Err("ondrix-pack: out of memory");
  return ExitFailed;
}
