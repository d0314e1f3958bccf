// ondrix-pack settings: the settings file the product's installation puts beside the agent.
#include <filesystem>
#include <map>

#include "agent/agent_files.h"
#include "building/build_command.h"
#include "common/charset_text.h"
#include "common/utf8_path.h"
#include "publishing/agent_commands.h"
#include "publishing/agent_file_io.h"
#include "util/ini_text.h"
#include "util/text.h"

// Maps each option to the section and key it fills. The same table declares the options in
// SettingsOptionSpecs and collects their values in FromOptions. Every pair here must also be in
// SettingsFileKeys, because FileValue uses its lookup result unchecked.
const std::vector<SettingsOption>& SettingsKeyOptions() {
  static const std::vector<SettingsOption> options = {
      {"--version", "OriginalSetup", "VersionOriginal"},
      {"--probe-interval", "OriginalSetup", "ProbeSecondsInterval"},
      {"--probe-last", "OriginalSetup", "ProbeSecondsLast"},
      {"--reask-interval", "OriginalSetup", "ReAskSecondsInterval"},
      {"--reask-last", "OriginalSetup", "ReAskSecondsLast"},
      {"--stamp", "OriginalSetup", "Stamp"},
      {"--program-name", "OriginalSetup", "ProgramName"},
      {"--target-dir", "Directories", "TargetDir"},
      {"--shared-dir", "Directories", "SharedDir"},
      {"--auxiliary-dir", "Directories", "AuxiliaryDir"},
      {"--startup-link", "UnInstall", "StartUpLink"},
      {"--check-link", "UnInstall", "CheckforNewUpdateLink"},
      {"--buttons", "MsgBox", "BtnText"},
      {"--error-caption", "MsgBox", "Error"},
      {"--confirm-caption", "MsgBox", "Confirm"},
      {"--attention-caption", "MsgBox", "Attention"},
      {"--charset", "MsgBox", "CharSet"},
      {"--font-name", "MsgBox", "FontName"},
      {"--font-size", "MsgBox", "FontSize"},
  };
  return options;
}

// Texts written into [AutoUpdate] for keys that were given no value, unless --no-default-texts is
// set. A pair is used only when its key is in SettingsFileKeys. The texts use the message boxes'
// <B>/<P> markup, and PROG_NAME is left as written.
const std::vector<std::pair<const char*, const char*>>& DefaultAgentTexts() {
  static const std::vector<std::pair<const char*, const char*>> texts = {
      {"s2", "Cannot check for a new version of PROG_NAME: there is no Internet connection."},
      {"s11", "A new version of <B>PROG_NAME</B> is available."},
      {"s12", "<P><P>Download and install it now?"},
      {"s13", "<P><P>Download it now?"},
      {"s18", "<P><P>It will be downloaded and installed now."},
      {"s19", "<P><P>It will be downloaded now."},
      {"s14", "The new version of <B>PROG_NAME</B> is ready. Install it now?"},
      {"s20", "The new version of <B>PROG_NAME</B> will be installed now."},
      {"s15", "Please close <B>PROG_NAME</B> so that the update can go on."},
      {"s16", "<B>PROG_NAME</B> has been updated."},
      {"s17", "<P><P>Start it again now?"},
      {"s21", "PROG_NAME is up to date."},
      {"s22", "Check for a new version of <B>PROG_NAME</B> now?"},
      {"s23", "<P><P>The check asks the vendor's web server."},
      {"s24", "<P><P>Go on?"},
  };
  return texts;
}

const std::vector<OptionSpec>& SettingsOptionSpecs() {
  // Built once: the fixed options, then one value-taking option for each entry of
  // SettingsKeyOptions.
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s = {{"--help"},         {"--output", true},     {"--input", true},
                                 {"--text", true, true}, {"--codepage", true},
                                 {"--agent-setup", true}, {"--info-file", true},
                                 {"--no-default-texts"}};
    for (const SettingsOption& o : SettingsKeyOptions()) s.push_back({o.Option, true});
    return s;
  }();
  return specs;
}

namespace {

// A value as given (UTF-8) and where it came from, before it is checked.
struct GivenValue {
  // Origin names the option, or the input file and line, so errors point at where the value came
  // from.
  std::string Section, Key, Value, Origin;
};

// Reads the input file, drops a leading UTF-8 byte order mark, and accepts only keys the agent
// reads. The first unknown key stops the reading. Each entry is stored under the table's section
// and key.
bool FromInput(const std::string& path, std::vector<GivenValue>& given, std::string& error) {
  std::string bytes;
  if (!ReadSmallFile(path, "--input", AgentFileLimit, bytes, error)) return false;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  TIniText ini(bytes);
  for (const TIniText::Entry& e : ini.Entries()) {
    std::string origin = path + " line " + std::to_string(e.line);
    const TAgentKey* key = FindAgentKey(SettingsFileKeys(), e.section, e.key);
    if (!key) {
      error = origin + ": [" + e.section + "] " + e.key + " is no key the agent reads";
      return false;
    }
    given.push_back({key->section, key->key, e.value, origin});
  }
  return true;
}

// Adds the key options in table order, then each --text value. Only [AutoUpdate] keys are accepted
// for --text. The text after the first '=' is kept whole, so "s2=a=b" gives "a=b".
bool FromOptions(const ParsedArgs& args, std::vector<GivenValue>& given, std::string& error) {
  for (const SettingsOption& o : SettingsKeyOptions())
    if (args.Has(o.Option)) given.push_back({o.Section, o.Key, args.Get(o.Option), o.Option});
  for (const std::string& text : args.All("--text")) {
    size_t eq = text.find('=');
    const TAgentKey* key =
        eq == std::string::npos ? nullptr
                                : FindAgentKey(SettingsFileKeys(), "AutoUpdate", text.substr(0, eq));
    if (!key) {
      error = "--text " + text + ": expected KEY=TEXT with a key of [AutoUpdate] (s2 ... s35)";
      return false;
    }
    given.push_back({"AutoUpdate", key->key, text.substr(eq + 1), std::string("--text ") + key->key});
  }
  return true;
}

// The value in the file's form: numbers checked against how the agent reads them, texts in
// the code page.
bool FileValue(const GivenValue& g, int codePage, std::string& out, std::string& error) {
  // The key is assumed to be found, since every given value comes from SettingsFileKeys or
  // SettingsKeyOptions.
  const TAgentKey* key = FindAgentKey(SettingsFileKeys(), g.Section, g.Key);
  std::string what = g.Origin + " (" + g.Key + ")";
  if (key->type == TKeyType::Int32) {
    int32_t v = 0;
    if (!Int32Option(what, g.Value, v, error)) return false;
    out = std::to_string(v);
    return true;
  }
  // Integer keys take 64-bit values; Int32 keys are held to 32 bits.
  if (key->type == TKeyType::Integer) {
    int64_t v = 0;
    if (!Int64Option(what, g.Value, v, error)) return false;
    out = std::to_string(v);
    return true;
  }
  return IniValueText(what, g.Value, codePage, out, error);
}

// The name the agent reads the file under, from --info-file or the setup's information file
// name; empty when neither is given. A setup's name must be a bare file name.
bool SettingsFileName(const ParsedArgs& args, std::string& name, std::string& error) {
  name.clear();
  // OriginalFileNameOf is applied to both sources, so each yields a name in the same form.
  if (args.Has("--info-file")) {
    name = OriginalFileNameOf(args.Get("--info-file"));
  } else if (args.Has("--agent-setup")) {
    AgentIdentity agent;
    if (!AgentIdentityFrom(args, agent, error)) return false;
    name = OriginalFileNameOf(agent.InfoFileName);
  }
  return true;
}

}  // namespace

// Gathers values from --input and the options, lets later values win, and requires a positive
// installed version. It then writes, in SettingsFileKeys order, each given key plus default
// [AutoUpdate] texts, and names the output from --info-file or the setup.
int RunSettings(const ParsedArgs& args, Console& console, std::string& usageError) {
  if (!args.Positional.empty()) usageError = "settings takes no file arguments";
  else if (!args.Has("--output")) usageError = "-o FILE (or a folder) is required";
  else if (args.Has("--info-file") && args.Has("--agent-setup"))
    usageError = "--info-file and --agent-setup both name the file: give one";
  if (!usageError.empty()) return ExitUsage;
  std::vector<GivenValue> given;
  std::string error;
  // The input file is read before the options, so option values come later in `given` and win in
  // byKey.
  bool ok = (!args.Has("--input") || FromInput(args.Get("--input"), given, error)) &&
            FromOptions(args, given, error);
  // Later values win: options over the input file, as a command line usually does.
  std::map<std::pair<std::string, std::string>, GivenValue> byKey;
  // For example, VersionOriginal=3 in the input file and --version 4 leave 4.
  for (const GivenValue& g : given) byKey[{g.Section, g.Key}] = g;
  int32_t charset = 0;
  auto cs = byKey.find({"MsgBox", "CharSet"});
  // CharSet is parsed first because it picks the code page that every text value is converted in.
  if (ok && cs != byKey.end()) ok = Int32Option(cs->second.Origin, cs->second.Value, charset, error);
  int codePage = DefaultCodePage;
  if (ok) ok = TextCodePage(args, charset, codePage, error);
  auto version = byKey.find({"OriginalSetup", "VersionOriginal"});
  if (ok && version == byKey.end()) {
    ok = false;
    error = "--version N is required: without an installed version the agent takes no offer";
  }
  std::vector<IniSection> sections;
  // Walking the agent's key table fixes the file's order, whatever the order the values were given
  // in.
  for (const TAgentKey& key : SettingsFileKeys()) {
    if (!ok) break;
    auto it = byKey.find({key.section, key.key});
    std::string value;
    if (it != byKey.end()) {
      ok = FileValue(it->second, codePage, value, error);
    } else if (std::string_view(key.section) == "AutoUpdate" && !args.Has("--no-default-texts")) {
      for (const auto& [k, text] : DefaultAgentTexts())
        if (std::string_view(k) == key.key) ok = IniValueText(k, text, codePage, value, error);
      // An [AutoUpdate] key with no default text is left out.
      if (value.empty()) continue;
    } else {
      continue;
    }
    SetIniKey(sections, key.section, key.key, value);
  }
  // A value that does not parse counts as 0 and is refused, like 0 or a negative number.
  if (ok && version != byKey.end() && StrToInt64Def(version->second.Value, 0) <= 0) {
    ok = false;
    error = version->second.Origin + " " + version->second.Value +
            ": the installed version must be above 0 (0 or less stops every offer)";
  }
  std::string name, path;
  if (ok) ok = SettingsFileName(args, name, error) &&
               OutputPath(args.Get("--output"), name, path, error);
  // Warns only when -o named the file itself and the agent's name is known and differs.
  if (ok && path == args.Get("--output") && !name.empty() && ExtractFileName(path) != name)
    console.Err("ondrix-pack: warning: the agent reads " + name + ", not " + ExtractFileName(path));
  std::error_code ec;
  // A path that is still a folder means no file name could be found, so nothing is written.
  if (ok && std::filesystem::is_directory(PathOf(path), ec)) {
    ok = false;
    error = "-o " + path + " is a folder: name the file with --info-file or --agent-setup";
  }
  if (ok) ok = WriteWholeFile(path, IniFileText(sections), error);
  if (!ok) {
    console.Err("ondrix-pack: " + error);
    return ExitFailed;
  }
  console.Out("settings file " + path + ": code page " + std::to_string(codePage));
  return ExitOk;
}
