// ondrix-pack explain: the installed agent's decision on an offer, made by the agent's own
// portable chain on the settings file and information file, and what it would then do.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "agent/agent_files.h"
#include "agent/agent_state.h"
#include "agent/agent_time.h"
#include "agent/eligibility.h"
#include "agent/inform_text.h"
#include "agent/offer_rules.h"
#include "agent/schedule.h"
#include "agent/source_location.h"
#include "agent/update_cycle.h"
#include "common/charset_text.h"
#include "common/utf8_path.h"
#include "paths/macro_text.h"
#include "publishing/agent_commands.h"
#include "publishing/agent_file_io.h"
#include "publishing/delta_info.h"
#include "util/ini_text.h"
#include "util/text.h"

// Built once on first call and kept for the whole run, so AgentCommandSpecs can hand out its
// address. The entries marked true are the ones RunExplain and LoadFiles read with Get; --help and
// --manual are only tested with Has.
const std::vector<OptionSpec>& ExplainOptionSpecs() {
  static const std::vector<OptionSpec> specs = {
      {"--help"},          {"--settings", true},    {"--info", true},     {"--update", true},
      {"--at", true}, {"--manual"},         {"--agent-setup", true}, {"--codepage", true},
      {"--base", true},
  };
  return specs;
}

namespace {

// "YYYY-MM-DD[ HH:MM[:SS]]" or "DD-MON-YYYY[ HH:NN:SS]" (the agent's own form), local time,
// as the agent's seconds since 30 December 1899.
bool ParseMoment(const std::string& text, int64_t& seconds) {
  // Index i stands for month i + 1. The name is compared after UpperCase, so "dec" and "Dec" match
  // as "DEC" does.
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Every field starts at zero, so an omitted time means midnight and an unmatched month name
  // leaves m at 0, which the range check below refuses.
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  // Four zeroed bytes: %3c stores exactly three characters and no terminator, so the fourth zero
  // ends the string that UpperCase reads.
  char mon[4] = {};
  // n counts the fields converted. "2026-12-24 18:00" gives n = 5, and ss stays 0.
  int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &m, &d, &hh, &mm, &ss);
  // The second form is tried when fewer than three date fields were read, or when the fifth
  // character is no '-'. Take "12-10-2026": the first form reads y = 12, m = 10 and d = 20, but
  // text[4] is '0', so the text is not taken as year 12. The size test comes first, so text[4] is
  // never read past a shorter text.
  if (n < 3 || text.size() < 10 || text[4] != '-') {
    n = std::sscanf(text.c_str(), "%2d-%3c-%4d %2d:%2d:%2d", &d, mon, &y, &hh, &mm, &ss);
    // Fewer than three fields in the agent's form as well: not a date.
    if (n < 3) return false;
    for (int i = 0; i < 12; ++i)
      if (UpperCase(mon) == months[i]) m = i + 1;
  }
  // Each field is checked on its own range; a day is not compared with its month's length here.
  if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59 || y < 1900) return false;
  // Days since the agent's epoch times SecondsPerDay, plus the time of day: 18:00 adds 64800.
  seconds = DayCountOf(y, m, d) * SecondsPerDay + hh * 3600 + mm * 60 + ss;
  return true;
}

// Now as the agent's clock reads it.
int64_t NowMoment() { return SecondsFromDays(NowDate()); }

// State shared by the printing helpers. RunExplain fills it once through LoadFiles and then passes
// it const.
struct Explain {
  // Declared before original and info because those two are built from these texts, and members
  // are initialized in declaration order.
  TIniText settingsIni, infoIni;
  TOriginalSettings original{settingsIni};
  // No host or restart has set an override flag.
  TInfoSettings info{infoIni, TOverrideFlags{255, 255, 255, 255, 255, 255, 255, 255}};
  // Stays false unless LoadFiles read a non-empty information file; OfferFactsOf takes it for the
  // first test of the chain.
  bool infoOk = false;
  // The agent's seconds for this probe, from --at or the clock. The schedule and the facts use it,
  // and it is printed as ProbeSecondsLast.
  int64_t now = 0;
  bool manual = false;
  // Used only by Show, to turn texts stored in the agent's code page into console text; LoadFiles
  // sets it through TextCodePage.
  int codePage = DefaultCodePage;
  AgentIdentity agent;  // known with --agent-setup
  // infoName starts as the file name of --info and is replaced by the setup's information file
  // name when --agent-setup gives one.
  std::string infoName, updatePath;
  std::optional<TDeltaOffer> delta;  // the delta taken for the base given with --base
  // Must be set before any Line call; RunExplain sets it first thing.
  Console* console = nullptr;

  // For values taken from the two files. Numbers and console-side texts are printed without it.
  std::string Show(const std::string& text) const { return DecodeText(text, codePage); }
  void Line(const std::string& text) const { console->Out(text); }
};

// Adds the quotes only; quotes inside the text are not escaped.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// The update cycle's text builders take a plain function, as the agent passes its accessor.
const TOriginalSettings* textsOf = nullptr;
// Reads through the global textsOf, so textsOf must point at the settings before any text builder
// calls this; PrintUpdateCycle sets it.
std::string SettingsText(const std::string& key) { return textsOf->AutoUpdateText(key); }

// One line per test, as the chain ran it: the ones before the stage passed, the one at the
// stage failed, the rest did not run.
void PrintTests(const Explain& e, const TOfferFacts& f, const TSizeTest& size,
                const std::string& sizeText, int stage) {
  // The loop below reads tests[0] through tests[StageOk - 1], so this array must keep at least
  // StageOk entries, in the chain's own order.
  const std::string tests[] = {
      "the information file " + e.infoName + " was obtained",
      "installed version " + std::to_string(f.versionOriginal) + " (VersionOriginal) is above 0",
      "offer stamp " + std::to_string(f.stampNew) + " differs from the stamp last offered " +
          std::to_string(f.stampOriginal) + (f.reAskDue ? ", or the re-ask span has passed" : "") +
          (f.manualCheck ? ", or the check is manual" : ""),
      "version offered " + std::to_string(f.versionNew) + " is above the installed " +
          std::to_string(f.versionOriginal),
      "ValidVersions " + Quote(e.Show(f.validVersions)) + " holds " +
          std::to_string(f.versionOriginal) +
          (f.validVersions.empty() ? " (empty: every version)" : ""),
      (size.inform ? "inform file " : "update file ") + Quote(e.Show(size.name)) + ": " + sizeText,
  };
  e.Line("The agent's chain of tests (its stage is the number of tests passed):");
  for (int test = 1; test <= StageOk; ++test) {
    // With stage 3, tests 1 to 3 are marked passed, test 4 FAILED and tests 5 and 6 not run. With
    // stage equal to StageOk, none failed.
    const char* mark = test <= stage ? "passed " : test == stage + 1 ? "FAILED " : "not run";
    e.Line("  stage " + std::to_string(test) + "  " + mark + "  " + tests[test - 1]);
  }
  e.Line("Result: stage " + std::to_string(stage) + " - " + ReasonText(stage));
}

// The product's program as the agent expands it, or empty with the reason when the agent
// leaves it alone.
std::string ExpandedProgram(const Explain& e, std::string& why) {
  // The three folder macros take the settings file's TargetDir, SharedDir and AuxiliaryDir. Any
  // other folder depends on the machine the agent runs on, so it is printed as a placeholder.
  MacroLookups lookups;
  lookups.value = [&e](MacroValue v) -> std::string {
    if (v == MacroValue::ApplicationFolder) return WithBackslash(e.original.TargetDir(), false);
    if (v == MacroValue::CommonFolder) return WithBackslash(e.original.SharedDir(), false);
    if (v == MacroValue::AuxiliaryFolder) return WithBackslash(e.original.AuxiliaryDir(), false);
    return "{this machine's folder}";
  };
  // Dates become a placeholder, and paths stay as written, since neither is known away from the
  // agent's machine.
  lookups.date = [](char) { return std::string("{date}"); };
  lookups.fullPath = [](const std::string& p) { return p; };
  MacroExpansion x = ExpandMacroText(e.info.RunningProcess(), "\\", false, true, lookups);
  const std::vector<std::string> folders = {e.original.TargetDir(), e.original.SharedDir(),
                                            e.original.AuxiliaryDir()};
  // The first reason that applies is reported, in the agent's order: nothing to expand, a macro
  // for a folder the settings leave empty, then a path outside the three folders.
  if (x.text.empty())
    why = "RunningProcess is empty";
  else if (!x.emptyFolders.empty())
    why =
        "RunningProcess names " + x.emptyFolders.front() + ", which the settings file leaves empty";
  else if (!ProductProgramAllowed(x.text, folders))
    why = "RunningProcess " + Quote(e.Show(x.text)) + " is not below the product's folders";
  // Empty whenever a reason was found, so callers only test the result for emptiness.
  return why.empty() ? x.text : "";
}

std::string ShutDownText(const std::string& method, const std::string& program) {
  switch (ShutDownMethodOf(method)) {
    case TShutDownMethod::ShowMessageBox:
      return "asks the user to close " + program + " (s15) until it has ended";
    case TShutDownMethod::Close:
      return "posts WM_CLOSE to the main window of " + program + ", waits up to 1 s";
    case TShutDownMethod::Quit:
      return "posts WM_QUIT to the main window of " + program + ", waits up to 1 s";
    case TShutDownMethod::Terminate:
      return "terminates " + program + ", waits up to 1 s";
    case TShutDownMethod::DontShutDown:
      return "leaves " + program + " running (Don't Shut Down); it is not restarted";
    // Any text that is not exactly one of the five names leaves the switch and reaches the final
    // return.
    case TShutDownMethod::Other:
      break;
  }
  return "stops nothing (ShutDownMethod " + Quote(method) +
         " is none of the five names, compared exactly), waits up to 1 s for " + program;
}

// Prints nothing when the confirmation is off. A manual check asks nothing even when it is on, and
// force turns the Yes/No question into an OK-only notice.
void PrintQuestion(const Explain& e, bool confirm, bool force, const std::string& text,
                   const std::string& what) {
  if (!confirm) return;
  if (e.manual) {
    e.Line("  asks nothing before " + what + " (a manual check asks no questions)");
    return;
  }
  e.Line(
      std::string(force ? "  tells (OK only, cannot refuse) before " : "  asks (Yes/No) before ") +
         what + ": " + Quote(e.Show(text)));
}

// False when the cycle ends before it does anything.
bool PrintUpdateCycle(const Explain& e) {
  const TInfoSettings& i = e.info;
  std::string location = i.DownloadURL_UPDATE(), name = i.NameOfUpdateFile();
  // Either key empty ends the cycle before any download; returning false makes RunExplain exit
  // with failure.
  if (location.empty() || name.empty()) {
    e.Line("  the update cycle ends at once: DownloadURL_UPDATE or NameOfUpdateFile is empty");
    return false;
  }
  // Aggregate order: download, download with force, install, install with force.
  TCycleSwitches sw{
      i.RequestConfirmationBeforeDownload(), i.RequestConfirmationBeforeDownloadForce(),
                    i.RequestConfirmationBeforeInstall(), i.RequestConfirmationBeforeInstallForce()};
  // Must come before the first use of texts, since the text builders call back through
  // SettingsText.
  textsOf = &e.original;
  TTextSource texts = &SettingsText;
  PrintQuestion(e, sw.confirmDownload, sw.confirmDownloadForce,
                DownloadText(sw, texts, i.ProgramName()), "downloading");
  // The full update's place and announced size. The delta line also names it, as the download used
  // when a delta step fails.
  const std::string full = e.Show(location) + "/" + e.Show(name) + " (" +
                           std::to_string(i.SizeOfUpdateFile()) + " bytes)";
  // e.delta is set only when --base was given and DeltaExplanation found a delta the agent would
  // take.
  if (e.delta)
    e.Line("  downloads the delta " + e.Show(location) + "/" + e.Show(e.delta->name) + " (" +
           std::to_string(e.delta->size) +
           " bytes) under a fixed name into a download folder of its own, rebuilds the update "
           "from its base and checks the SHA-256, or, when a step fails, downloads " + full +
           "; then checks that the update carries the agent's token");
  else
    e.Line("  downloads " + full +
           " under a fixed name into a download folder of its own and checks that it carries "
           "the agent's token");
  PrintQuestion(e, sw.confirmInstall, sw.confirmInstallForce,
                InstallText(sw, texts, i.ProgramName()), "installing");
  std::string why;
  std::string program = e.Show(ExpandedProgram(e, why));
  if (program.empty())
    e.Line("  stops and restarts nothing: " + why);
  else
    e.Line("  " + ShutDownText(i.ShutDownMethod(), program));
  e.Line(std::string("  runs the update setup ") +
         (i.BackgroundUpdate() ? "without visible progress" : "with its progress shown") + ", " +
         OriginalInfoFileParameter("<agent folder>\\" + e.infoName));
  e.Line("  records VersionOriginal=" + std::to_string(i.VersionNew()) +
         " when the setup reports success, then deletes the update file");
  if (i.RemoveStartUpShortcut())
    e.Line("  deletes the start-up shortcut " + Quote(e.Show(e.original.StartUpLink())));
  if (i.RemoveCheckForNewUpdateShortcut())
    e.Line("  deletes the check-for-update shortcut " +
           Quote(e.Show(e.original.CheckforNewUpdateLink())));
  // True for the four methods that act on the program. Don't Shut Down and any unknown name leave
  // it running, so there is nothing to restart.
  bool stops = ShutDownMethodOf(i.ShutDownMethod()) != TShutDownMethod::DontShutDown &&
               ShutDownMethodOf(i.ShutDownMethod()) != TShutDownMethod::Other;
  // The finish message is shown when InformFinish is on or the check is manual; the restart
  // question s17 is added only with RestartProcess.
  if (i.InformFinish() || e.manual)
    e.Line("  tells the user: " + Quote(e.Show(WithProgramName(texts("s16"), i.ProgramName()))) +
           (i.RestartProcess() ? " and asks " + Quote(e.Show(texts("s17"))) : ""));
  if (i.RestartProcess() && !program.empty())
    e.Line(stops ? "  starts " + program + " again if it was running and has ended"
                 : "  restarts nothing: the shutdown method stops nothing");
  // All eight override flags are 255, matching the flags Explain gives its TInfoSettings.
  e.Line("  restarts itself: <agent> " +
         AgentRestartArguments("|255|255|255|255|255|255|255|255|"));
  return true;
}

bool PrintInformCycle(const Explain& e) {
  const TInfoSettings& i = e.info;
  // An announcement downloads from the same DownloadURL_UPDATE as an update, so it needs that key
  // as well.
  if (i.DownloadURL_UPDATE().empty() || i.NameOfInformFile().empty()) {
    e.Line(
        "  the inform cycle ends at once: DownloadURL_UPDATE or NameOfInformFile is empty; "
           "nothing is shown or recorded");
    return false;
  }
  e.Line("  downloads " + e.Show(i.DownloadURL_UPDATE()) + "/" + e.Show(i.NameOfInformFile()) +
         " under a fixed name into a download folder of its own and checks that it carries "
         "the agent's token");
  std::string link = i.DownloadURL_INFORM();
  e.Line("  shows the inform window " + Quote(e.Show(e.original.AutoUpdateText("s34"))) + ", " +
         std::to_string(i.AutoInformW()) + " x " + std::to_string(i.AutoInformH()) + " pixels" +
         (link.empty() ? ", without a button"
                       : ", button " + Quote(e.Show(e.original.AutoUpdateText("s35"))) + " opens " +
                             e.Show(link)));
  // Only VersionAnnounced changes, so the same announcement is not shown again while the installed
  // version stays.
  e.Line("  records VersionAnnounced=" + std::to_string(i.VersionNew()) +
         " once the window was shown (VersionOriginal stays: only an update raises it)");
  return true;
}

// Order matters. An unreadable settings file is fatal, while a failed information file only means
// stage 0. --agent-setup can rename the information file. The code page comes last because it
// falls back on the settings' CharSet.
bool LoadFiles(const ParsedArgs& args, Explain& e, std::string& error) {
  std::string settings, info;
  if (!ReadSmallFile(args.Get("--settings"), "--settings", AgentFileLimit, settings, error))
    return false;
  e.settingsIni = TIniText(settings);
  e.infoName = Utf8Of(PathOf(args.Get("--info")).filename());
  // A missing or empty information file is what a failed download leaves: stage 0.
  std::string ignored;
  // The read error is dropped on purpose: the chain itself reports the missing file as its first
  // failed test.
  e.infoOk =
      ReadSmallFile(args.Get("--info"), "--info", AgentFileLimit, info, ignored) && !info.empty();
  e.infoIni = TIniText(info);
  // Only --agent-setup is read here, so agent stays empty without it and the token check and fetch
  // line are skipped.
  if (args.Has("--agent-setup") && !AgentIdentityFrom(args, e.agent, error)) return false;
  if (!e.agent.InfoFileName.empty()) e.infoName = e.agent.InfoFileName;
  if (args.Has("--at") && !ParseMoment(args.Get("--at"), e.now)) {
    error =
        "--at " + args.Get("--at") + ": expected YYYY-MM-DD [HH:MM[:SS]] or DD-MON-YYYY HH:NN:SS";
    return false;
  }
  // The clock is read only when --at was not given, so an --at moment is never overwritten.
  if (!args.Has("--at")) e.now = NowMoment();
  e.manual = args.Has("--manual");
  return TextCodePage(args, e.original.CharSet(), e.codePage, error);
}

// The offered file's size as the agent would learn it: the given file, else a file of that
// name beside the information file (a server folder holds both); -1 when neither exists.
int64_t OfferedSize(const ParsedArgs& args, const TSizeTest& test, std::string& where) {
  // Without --update, the offered name is looked up beside --info. With --info srv/Product.info
  // and the name Setup2.exe, this is srv/Setup2.exe.
  std::filesystem::path path = args.Has("--update")
                                   ? PathOf(args.Get("--update"))
                                   : PathOf(args.Get("--info")).parent_path() / PathOf(test.name);
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(path, ec);
  where = Utf8Of(path);
  // file_size reports errors through ec instead of throwing. An empty offered name also gives -1
  // even if the folder itself exists.
  return ec || test.name.empty() ? -1 : int64_t(size);
}

// With the agent's setup known, an offered file whose token differs is deleted on arrival.
bool PrintTokenCheck(const Explain& e, const TSizeTest& test, const std::string& path) {
  // Without the agent's identity or without a found file there is nothing to compare, and this
  // counts as paired.
  if (e.agent.Identity.empty() || path.empty()) return true;
  std::string identity, error;
  // An inform file holds its token in its text; an update's token comes from its package. A read
  // failure leaves identity empty and is then compared like any other token.
  if (test.inform) {
    std::string bytes;
    if (ReadSmallFile(path, "inform file", AgentFileLimit, bytes, error))
      identity = SplitInformText(bytes).token;
  } else if (!PackageIdentityOf(path, identity, error)) {
    identity.clear();
  }
  bool match = TokensMatch(identity, e.agent.Identity);
  e.Line("Token: " + path +
         (match ? " carries the agent's token"
                : " does NOT carry the agent's token: the agent deletes it and shows \"Bad Secret "
                  "Token!\""));
  return match;
}

// When the agent probes on its own, by its own schedule rule.
void PrintSchedule(const Explain& e) {
  TShotInputs in;
  in.storedInterval = e.original.ProbeSecondsInterval();
  in.now = e.now;
  in.last = e.original.ProbeSecondsLast();
  // The logon task (the agent's "/REGISTER") is what starts it at all under UAC.
  std::string when =
      in.storedInterval == 0 ? "and probes once per run (once per logon)"
      : in.storedInterval < 0
          ? "but never probes on its own (only when a check is asked for)"
          : "then probes every " + std::to_string(in.storedInterval) + " s";
  // ShotTimeStatusFor is the agent's own rule; any status other than ssNone counts as due.
  bool due = ShotTimeStatusFor(in) != ssNone;
  e.Line("Schedule: the agent starts at logon through its task, " + when +
         "; at this moment a scheduled probe is " +
         (due ? "due" : "not due") + " (test mode probes every " +
         std::to_string(TestModeProbeSeconds) + " s).");
}

}  // namespace

int RunExplain(const ParsedArgs& args, Console& console, std::string& usageError) {
  // Both the checks are made before any file is read; a usage error returns ExitUsage and is
  // reported by the caller.
  if (!args.Positional.empty())
    usageError = "explain takes no file arguments";
  else if (!args.Has("--settings") || !args.Has("--info"))
    usageError = "--settings FILE and --info FILE are required";
  if (!usageError.empty()) return ExitUsage;
  Explain e;
  e.console = &console;
  std::string error;
  if (!LoadFiles(args, e, error)) {
    console.Err("ondrix-pack: " + error);
    return ExitFailed;
  }
  TSizeTest size = SizeTestOf(e.info, e.info.NameOfUpdateFile(), e.info.NameOfInformFile());
  // The agent's location rule; without its setup the agent is taken to fetch from the web.
  const bool locationOk = OfferedLocationAllowed(e.info.DownloadURL_UPDATE(), e.agent.UpdateUrl);
  std::string where, sizeText;
  // The agent's own order: a missing location first, then the location rule (outside test mode).
  const TSourceLocation source =
      ChooseSourceLocation(e.info.DownloadURL_UPDATE(), "DownloadURL_UPDATE", false, "");
  // The size is measured only when the location is present and allowed and the file name was
  // accepted. Otherwise actual stays -1 and the size test fails.
  const bool usable = source.missing.empty() && locationOk && !size.name.empty();
  int64_t actual = usable ? OfferedSize(args, size, where) : -1;
  TOfferFacts facts = OfferFactsOf(e.original, e.info, e.infoOk, e.now, e.manual);
  // The agent's own chain; the size test is the one question it asks the outside world.
  int stage = OfferStage(facts, [&] { return usable && SizeTestPasses(size, actual); });
  // The explanation takes the first failing reason, in the same order as the parts of usable
  // above.
  if (!source.missing.empty())
    sizeText = source.missing;
  else if (!locationOk)
    sizeText = "the agent refuses the location " + Quote(e.Show(e.info.DownloadURL_UPDATE())) +
               " (not http:// or https://, and the agent's own location is no folder)";
  else if (size.name.empty())
    sizeText = "the agent refuses this file name (or none is given)";
  else if (actual < 0)
    sizeText = "not found beside the information file (give --update FILE); announced " +
               std::to_string(size.expected) + " bytes";
  else
    sizeText = std::to_string(actual) + " bytes (" + where + "), announced " +
               std::to_string(size.expected) + ", tolerance 99";
  if (!e.agent.UpdateUrl.empty())
    console.Out("The agent fetches " + e.agent.UpdateUrl + "/" + e.agent.InfoFileName +
                " at each probe (in test mode: TestModeURL\\" + e.agent.InfoFileName + ").");
  PrintSchedule(e);
  PrintTests(e, facts, size, sizeText, stage);
  // The token is checked on the measured file; with none found, the empty path skips the check.
  bool paired = PrintTokenCheck(e, size, actual < 0 ? "" : where);
  // DeltaExplanation compares against the announced size. A non-empty name in taken means the
  // agent would download a delta, and the update cycle then describes it.
  if (args.Has("--base")) {
    TDeltaOffer taken;
    for (const std::string& line :
         DeltaExplanation(e.infoIni, args.Get("--base"), size.expected, &taken))
      console.Out(line);
    if (!taken.name.empty()) e.delta = taken;
  }
  console.Out("The agent records ProbeSecondsLast=" + std::to_string(e.now) + " at this probe.");
  // A failed chain prints no cycle and exits with failure.
  if (stage != StageOk) {
    console.Out("Verdict: the offer is NOT taken (stage " + std::to_string(stage) + " - " +
                ReasonText(stage) + ").");
    return ExitFailed;
  }
  console.Out(
      "Verdict: the offer is taken. Once the user refused it or its cycle ended (not "
      "when a download failed on the way) the agent records ReAskSecondsLast and Stamp=" +
      std::to_string(e.info.Stamp()) + ". The cycle:");
  // AutoInform chooses between the announcement cycle and the update cycle.
  bool acts = e.info.AutoInform() ? PrintInformCycle(e) : PrintUpdateCycle(e);
  if (!paired) console.Out("The offered file is refused on arrival: nothing is installed.");
  // Success needs all three: the chain passed, the offered file paired with the agent, and the
  // cycle got past its first check. A token mismatch alone still gives failure.
  return paired && acts ? ExitOk : ExitFailed;
}
