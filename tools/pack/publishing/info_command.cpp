// ondrix-pack info and inform: the information file that offers an update setup (or announces
// a version) to installed agents, and the inform file an announcement shows.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "agent/agent_files.h"
#include "agent/eligibility.h"
#include "agent/inform_text.h"
#include "agent/offer_rules.h"
#include "agent/offered_name.h"
#include "agent/update_cycle.h"
#include "building/build_command.h"
#include "common/charset_text.h"
#include "common/utf8_path.h"
#include "package/package_writer.h"
#include "publishing/agent_commands.h"
#include "publishing/agent_file_io.h"
#include "publishing/delta_info.h"
#include "ui/inform.h"
#include "util/text.h"

// Options of the info command. Entries with a second field of true are read through args.Get; the
// others are only tested with args.Has. --delta alone has a third field, and InfoSections reads it
// with args.All, so every occurrence is taken.
const std::vector<OptionSpec>& InfoOptionSpecs() {
  static const std::vector<OptionSpec> specs = {
      {"--help"},
      {"--output", true},
      {"--identity", true},
      {"--agent-setup", true},
      {"--update", true},
      {"--delta", true, true},
      {"--location", true},
      {"--version", true},
      {"--stamp", true},
      {"--valid-versions", true},
      {"--shutdown", true},
      {"--running-process", true},
      {"--restart"},
      {"--program-name", true},
      {"--confirm-download"},
      {"--confirm-download-force"},
      {"--confirm-install"},
      {"--confirm-install-force"},
      {"--background"},
      {"--inform-finish"},
      {"--remove-startup-shortcut"},
      {"--remove-check-shortcut"},
      {"--announce"},
      {"--inform-file", true},
      {"--inform-link", true},
      {"--inform-width", true},
      {"--inform-height", true},
      {"--charset", true},
      {"--codepage", true},
  };
  return specs;
}

// Options of the inform command. --scramble is a bare switch that RunInform tests only for
// presence.
const std::vector<OptionSpec>& InformOptionSpecs() {
  static const std::vector<OptionSpec> specs = {
      {"--help"},          {"--output", true},  {"--identity", true}, {"--agent-setup", true},
      {"--body", true},    {"--charset", true}, {"--codepage", true}, {"--scramble"},
  };
  return specs;
}

namespace {

// Used only to list the accepted names in the --shutdown error. ShutDownMethodOf alone decides
// what is accepted, so this list must stay in step with it or the message will point users to
// names that fail.
const char* const ShutDownNames[] = {"Issue a Message Box", "Using WM_CLOSE", "Using WM_QUIT",
                                     "Using Terminate Process", "Don't Shut Down"};

// Prints the error with the tool's prefix and returns ExitFailed, so callers can return its result
// directly.
int Fail(Console& console, const std::string& error) {
  console.Err("ondrix-pack: " + error);
  return ExitFailed;
}

// An offered file: its name as the agent takes it from the information file, and its size.
struct OfferedFile {
  std::string Name;
  // Always fits the agent's 32-bit size key, because OfferedFileOf rejects anything larger before
  // it fills this field.
  int32_t Size = 0;
};

// Runs four checks in order: the file exists, it is at most INT32_MAX bytes, its token matches the
// agent's identity, and the agent would keep its file name unchanged. Only when every check passes
// does it fill `file`. For example, a 3 GiB setup fails the second check and leaves `file`
// untouched.
bool OfferedFileOf(const std::string& option, const std::string& path, const AgentIdentity& agent,
                   const std::string& identity, OfferedFile& file, std::string& error) {
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(PathOf(path), ec);
  if (ec) {
    error = option + " " + path + ": not found";
    return false;
  }
  // INT32_MAX is 2147483647 bytes; one byte more would wrap the signed size that is written to the
  // information file.
  if (size > uint64_t(INT32_MAX)) {
    error = option + " " + path + ": larger than the 2 GiB the agent's size key can hold";
    return false;
  }
  if (!TokensMatch(identity, agent.Identity)) {
    error = option + " " + path + " carries the token of another product (identity \"" + identity +
            "\"), not the agent's (\"" + agent.Identity + "\"): the agent would delete it";
    return false;
  }
  std::string name = Utf8Of(PathOf(path).filename());
  // OfferedFileName returns the name the agent would actually use. Any change it makes means the
  // agent would refuse or rename the file, so only an exact round trip is accepted.
  if (OfferedFileName(name, {}) != name) {
    error = option + " " + path + ": the agent refuses the file name \"" + name +
            "\" (a device name, a name ending in a dot or blank, or a character Windows does "
            "not allow)";
    return false;
  }
  file.Name = name;
  file.Size = int32_t(size);
  return true;
}

// Every listed version must be a plain 32-bit number below the one offered: the agent compares
// the list as text and the versions as numbers, so anything else would never match or would
// fail the version test.
bool ValidVersionsOk(const std::string& list, int32_t version, std::string& error) {
  // An empty list is accepted; the caller's Text then writes no ValidVersions key.
  if (list.empty()) return true;
  size_t start = 0;
  // Using `<=` checks the item after the last comma too, so a trailing comma yields an empty item
  // that is rejected. For "3,7" with version 8, the items "3" and "7" both pass.
  while (start <= list.size()) {
    // find returns npos after the last comma. The clamp makes the last item run to the end and
    // moves start past size, which ends the loop.
    size_t comma = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, comma - start);
    int32_t v = 0;
    bool digits = !item.empty() && item.find_first_not_of("-0123456789") == std::string::npos;
    // The round trip through to_string rejects forms such as "07" or "-0" that parse but would not
    // match the text the agent writes. "-3" passes, because it is its own decimal form.
    if (!digits || !Int32Option("--valid-versions", item, v, error) || std::to_string(v) != item) {
      error = "--valid-versions " + list + ": \"" + item +
              "\" is no version as the agent writes one (decimal, no blanks)";
      return false;
    }
    if (v >= version) {
      error = "--valid-versions " + list + ": " + item + " is not below the version offered " +
              std::to_string(version) + " (the agent would not take the offer)";
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// Collects the information file's sections. Every failure leaves its message in the shared Error.
// Text converts values in CodePage, so CodePage must be set before the first Text call;
// InfoSections sets it through TextCodePage first.
struct InfoWriter {
  const ParsedArgs& Args;
  std::vector<IniSection> Sections;
  int CodePage = DefaultCodePage;
  std::string Error;

  // An absent option is not an error and writes nothing. A value the code page cannot hold fails
  // with Error set.
  bool Text(const std::string& section, const std::string& key, const std::string& option) {
    if (!Args.Has(option)) return true;
    std::string value;
    if (!IniValueText(option, Args.Get(option), CodePage, value, Error)) return false;
    SetIniKey(Sections, section, key, value);
    return true;
  }
  // Writes the decimal form of the parsed number, not the text as given.
  bool Number(const std::string& section, const std::string& key, const std::string& option) {
    if (!Args.Has(option)) return true;
    int32_t v = 0;
    if (!Int32Option(option, Args.Get(option), v, Error)) return false;
    SetIniKey(Sections, section, key, std::to_string(v));
    return true;
  }
  // Writes "1" when the switch is given and nothing otherwise; it never writes "0", and always
  // into [NewSetup].
  void Switch(const std::string& key, const std::string& option) {
    if (Args.Has(option)) SetIniKey(Sections, "NewSetup", key, "1");
  }
};

// Checks the location, version, shutdown method, inform link and valid versions in that order,
// stopping at the first failure. On success it leaves the parsed version in `version` for the
// caller.
bool InfoChecks(const ParsedArgs& args, const AgentIdentity& agent, int32_t& version,
                std::string& error) {
  // The agent's own rule; without its setup the agent is taken to fetch from the web.
  std::string location = args.Get("--location");
  if (!OfferedLocationAllowed(location, agent.UpdateUrl)) {
    error = "--location " + location +
            ": expected an http:// or https:// location (a folder or share only for an agent "
            "whose own update location is one)";
    return false;
  }
  if (!Int32Option("--version", args.Get("--version"), version, error)) return false;
  // A positive version is needed because ValidVersionsOk requires every listed version to be
  // strictly below it.
  if (version <= 0) {
    error = "--version " + args.Get("--version") + ": expected a version above 0";
    return false;
  }
  if (args.Has("--shutdown")) {
    std::string method = args.Get("--shutdown");
    if (ShutDownMethodOf(method) == TShutDownMethod::Other) {
      error = "--shutdown \"" + method + "\": expected one of";
      for (const char* name : ShutDownNames) error += std::string(" \"") + name + "\"";
      return false;
    }
  }
  if (args.Has("--inform-link") && !IsWebLink(args.Get("--inform-link"))) {
    error = "--inform-link " + args.Get("--inform-link") +
            ": expected an http:// or https:// page (the agent opens no other link)";
    return false;
  }
  return ValidVersionsOk(args.Get("--valid-versions"), version, error);
}

// Returns the first missing requirement, or an empty string when the arguments are complete.
// --announce with --update is allowed; only one of the two is needed.
std::string UsageOfInfo(const ParsedArgs& args) {
  if (!args.Positional.empty()) return "info takes no file arguments";
  if (!args.Has("--output")) return "-o FILE (or a folder) is required";
  if (!args.Has("--location")) return "--location URL is required";
  if (!args.Has("--version")) return "--version N is required";
  if (args.Has("--announce") && !args.Has("--inform-file"))
    return "--announce needs --inform-file FILE (written by ondrix-pack inform)";
  if (!args.Has("--announce") && !args.Has("--update"))
    return "--update SETUP.exe is required (or --announce with --inform-file)";
  return "";
}

// Turns the arguments into the [NewSetup], delta, [General] and [AutoInform] sections. The code
// page is settled before any text is converted, and a failure at any step returns false with
// w.Error set.
bool InfoSections(const ParsedArgs& args, const AgentIdentity& agent, InfoWriter& w) {
  int32_t version = 0, charset = 0;
  std::string& error = w.Error;
  if (!InfoChecks(args, agent, version, error)) return false;
  if (args.Has("--charset") && !Int32Option("--charset", args.Get("--charset"), charset, error))
    return false;
  if (!TextCodePage(args, charset, w.CodePage, error)) return false;
  // Without --stamp the stamp equals the version, so --version 12 alone writes Stamp=12.
  int32_t stamp = version;
  if (args.Has("--stamp") && !Int32Option("--stamp", args.Get("--stamp"), stamp, error))
    return false;
  if (!w.Text("NewSetup", "DownloadURL_UPDATE", "--location")) return false;
  if (args.Has("--update")) {
    std::string identity;
    OfferedFile update;
    // The identity is read from the setup package itself and then compared with the agent's, so a
    // setup built for another product is refused here.
    if (!PackageIdentityOf(args.Get("--update"), identity, error) ||
        !OfferedFileOf("--update", args.Get("--update"), agent, identity, update, error))
      return false;
    std::string name;
    // The file name is converted like any other text, so a name the code page cannot hold fails
    // here.
    if (!IniValueText("--update", update.Name, w.CodePage, name, error)) return false;
    SetIniKey(w.Sections, "NewSetup", "NameOfUpdateFile", name);
    SetIniKey(w.Sections, "NewSetup", "SizeOfUpdateFile", std::to_string(update.Size));
    IniSection deltas;
    // Every --delta value is passed together with the update path. The delta section is appended
    // as a section of its own after [NewSetup] has been started.
    if (args.Has("--delta") && !DeltaInfoSection(args.All("--delta"), args.Get("--update"),
                                                 w.CodePage, deltas, error))
      return false;
    if (args.Has("--delta")) w.Sections.push_back(deltas);
  } else if (args.Has("--delta")) {
    error = "--delta needs --update SETUP.exe, the update the deltas rebuild";
    return false;
  }
  SetIniKey(w.Sections, "NewSetup", "VersionNew", std::to_string(version));
  SetIniKey(w.Sections, "NewSetup", "Stamp", std::to_string(stamp));
  if (!w.Text("NewSetup", "ValidVersions", "--valid-versions") ||
      !w.Text("NewSetup", "ShutDownMethod", "--shutdown") ||
      !w.Text("NewSetup", "RunningProcess", "--running-process") ||
      !w.Text("NewSetup", "ProgramName", "--program-name"))
    return false;
  w.Switch("RestartProcess", "--restart");
  w.Switch("RequestConfirmationBeforeDownload", "--confirm-download");
  w.Switch("RequestConfirmationBeforeDownloadForce", "--confirm-download-force");
  w.Switch("RequestConfirmationBeforeInstall", "--confirm-install");
  w.Switch("RequestConfirmationBeforeInstallForce", "--confirm-install-force");
  w.Switch("BackgroundUpdate", "--background");
  w.Switch("InformFinish", "--inform-finish");
  w.Switch("RemoveStartUpShortcut", "--remove-startup-shortcut");
  w.Switch("RemoveCheckForNewUpdateShortcut", "--remove-check-shortcut");
  // Written in both cases, so the agent always finds AutoInform as 0 or 1.
  SetIniKey(w.Sections, "General", "AutoInform", args.Has("--announce") ? "1" : "0");
  if (args.Has("--inform-file")) {
    std::string bytes;
    OfferedFile inform;
    // The inform file is read in full, up to AgentFileLimit, only to take its token. That token
    // must match the agent's identity just as the update's does.
    if (!ReadSmallFile(args.Get("--inform-file"), "--inform-file", AgentFileLimit, bytes, error) ||
        !OfferedFileOf("--inform-file", args.Get("--inform-file"), agent,
                       SplitInformText(bytes).token, inform, error))
      return false;
    std::string name;
    if (!IniValueText("--inform-file", inform.Name, w.CodePage, name, error)) return false;
    SetIniKey(w.Sections, "AutoInform", "NameOfInformFile", name);
    SetIniKey(w.Sections, "AutoInform", "SizeOfInformFile", std::to_string(inform.Size));
  }
  // Short-circuits, so a failure in the link leaves the width and height unwritten.
  return w.Text("AutoInform", "DownloadURL_INFORM", "--inform-link") &&
         w.Number("AutoInform", "AutoInformW", "--inform-width") &&
         w.Number("AutoInform", "AutoInformH", "--inform-height");
}

// Tags of the message boxes' markup that the rich-edit control would show as they stand.
bool LooksLikeBoxMarkup(const std::string& body) {
  // Used only to warn in RunInform; a body with these tags is still written.
  for (const char* tag : {"<B>", "</B>", "<P>", "<T>"})
    if (ContainsText(body, tag)) return true;
  return false;
}

}  // namespace

int RunInfo(const ParsedArgs& args, Console& console, std::string& usageError) {
  usageError = UsageOfInfo(args);
  // Leaves the usage message in usageError for the caller to show and returns ExitUsage.
  if (!usageError.empty()) return ExitUsage;
  AgentIdentity agent;
  // CodePage starts at the default; InfoSections replaces it from --charset or --codepage.
  InfoWriter w{args, {}, DefaultCodePage, {}};
  if (!AgentIdentityFrom(args, agent, w.Error) || !InfoSections(args, agent, w))
    return Fail(console, w.Error);
  std::string infoName = agent.InfoFileName, path;
  // infoName is the agent's expected file name, which OutputPath may use when -o names a folder.
  if (!OutputPath(args.Get("--output"), infoName, path, w.Error)) return Fail(console, w.Error);
  // Only a warning: the file is still written under the path given.
  if (!infoName.empty() && ExtractFileName(path) != infoName)
    console.Err("ondrix-pack: warning: the agent downloads " + infoName + ", not " +
                ExtractFileName(path));
  // Nothing is written until every section has been built without error.
  if (!WriteWholeFile(path, IniFileText(w.Sections), w.Error)) return Fail(console, w.Error);
  console.Out("information file " + path + ": version " + args.Get("--version") + " at " +
              args.Get("--location"));
  return ExitOk;
}

// Reads a UTF-8 body, converts it to the code page chosen by --charset or --codepage, and writes
// it behind an "INFORM" header that carries the agent's token. The file can optionally be
// scrambled.
int RunInform(const ParsedArgs& args, Console& console, std::string& usageError) {
  if (!args.Positional.empty())
    usageError = "inform takes no file arguments";
  else if (!args.Has("--output"))
    usageError = "-o FILE is required";
  else if (!args.Has("--body"))
    usageError = "--body FILE is required";
  if (!usageError.empty()) return ExitUsage;
  AgentIdentity agent;
  std::string error, body, encoded, badChar;
  int32_t charset = 0;
  int codePage = DefaultCodePage;
  // Chained with &&, so the first failure stops the rest and leaves its message in error.
  bool ok =
      AgentIdentityFrom(args, agent, error) &&
            ReadSmallFile(args.Get("--body"), "--body", AgentFileLimit, body, error) &&
      (!args.Has("--charset") || Int32Option("--charset", args.Get("--charset"), charset, error)) &&
            TextCodePage(args, charset, codePage, error);
  // The UTF-8 byte order mark is removed before validation and encoding, so its three bytes never
  // reach the encoded text.
  if (ok && StartsWith(body, "\xEF\xBB\xBF")) body.erase(0, 3);
  if (ok && !IsValidUtf8(body)) {
    ok = false;
    error = "--body " + args.Get("--body") + ": not UTF-8";
  }
  // badChar receives the first character that fails, which names it in the error.
  if (ok && !EncodeText(body, codePage, encoded, badChar)) {
    ok = false;
    error = "--body " + args.Get("--body") + ": the code page " + std::to_string(codePage) +
            " cannot hold the character " + badChar;
  }
  if (!ok) return Fail(console, error);
  if (LooksLikeBoxMarkup(body))
    console.Err("ondrix-pack: warning: --body " + args.Get("--body") +
                " holds <B>/<P> tags: the inform window shows plain text or RTF, and these tags "
                "appear as they stand");
  // The setup's encoded token is used when it has one; otherwise one is encoded from the identity
  // with RandomWord.
  std::string token =
      agent.EncodedToken.empty() ? EncodeToken(agent.Identity, RandomWord) : agent.EncodedToken;
  // The info command reads the token back from this file with SplitInformText and refuses the file
  // unless the token matches the agent's identity.
  std::string text = "INFORM|" + token + "|||" + encoded;
  if (args.Has("--scramble")) text = Scramble(text, true, false);
  if (!WriteWholeFile(args.Get("--output"), text, error)) return Fail(console, error);
  // Reports the size of the encoded text alone, without the header.
  console.Out("inform file " + args.Get("--output") + ": " + std::to_string(encoded.size()) +
              " bytes of text, code page " + std::to_string(codePage) +
              (args.Has("--scramble") ? ", scrambled" : ""));
  return ExitOk;
}
