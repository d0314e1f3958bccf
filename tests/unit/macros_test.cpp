/*
 * Tests macro expansion in paths and names. ExpandMacroText replaces "<...>" macros through the
 * callbacks in MacroLookups, and FakeMachine supplies those callbacks with a distinct value per
 * macro while recording which values were asked for. Further tests check each later step on its
 * own: CollapseBackslashes merges doubled separators, ResolveRelativeParts passes items holding
 * ".." to the full-path callback, DateMacroText formats a day count, and RunTimeDirs resolves each
 * of its eight slots once and keeps the result.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "paths/date_macro.h"
#include "paths/macro_text.h"
#include "paths/run_time_dirs.h"
#include "util/text.h"

namespace {

using Strings = std::vector<std::string>;

// A machine with a distinct value for everything, which records what the expander asked.
class FakeMachine {
public:
  // Each value is distinct, so a test can tell which macro produced a piece of text. Any value not
  // in this map, such as the run-time slots, comes back empty.
  FakeMachine() {
    values_ = {
        {MacroValue::LoggedUserName, "ann"},
        {MacroValue::UserName, "Ann Owner"},
        {MacroValue::CompanyName, "Acme"},
        {MacroValue::ComputerName, "PC1"},
        {MacroValue::CurrentDomainName, "DOM"},
        {MacroValue::ApplicationFolder, "C:\\Prog"},
        {MacroValue::CommonFolder, "C:\\Common"},
        {MacroValue::AuxiliaryFolder, "D:\\Aux"},
        {MacroValue::WindowsDir, "C:\\Windows"},
        {MacroValue::SystemDir, "C:\\Windows\\system32"},
        {MacroValue::System16Dir, "C:\\Windows\\system"},
        {MacroValue::OriginDir, "E:\\Dist"},
        {MacroValue::StartMenuDir, "C:\\SM"},
        {MacroValue::ProgramFilesDir, "C:\\Program Files"},
        {MacroValue::CommonFilesDir, "C:\\Program Files\\Common Files"},
        {MacroValue::FontDir, "C:\\Windows\\Fonts"},
        {MacroValue::SrcDir, "C:\\Src"},
        {MacroValue::TempDir, "C:\\Temp"},
        {MacroValue::ServiceDir, "C:\\Svc"},
        {MacroValueOf(ShellFolder::UserDir), "C:\\Users\\Ann"},
        {MacroValueOf(ShellFolder::UserAppDataDir), "C:\\Users\\Ann\\AD"},
        {MacroValueOf(ShellFolder::UserLocalAppDataDir), "C:\\Users\\Ann\\LAD"},
        {MacroValueOf(ShellFolder::MyDocumentsDir), "C:\\Users\\Ann\\Docs"},
        {MacroValueOf(ShellFolder::UserStartMenuDir), "C:\\Users\\Ann\\SM"},
        {MacroValueOf(ShellFolder::UserStartProgramMenuDir), "C:\\Users\\Ann\\SM\\P"},
        {MacroValueOf(ShellFolder::UserDesktopDir), "C:\\Users\\Ann\\Desk"},
        {MacroValueOf(ShellFolder::DocumentsAndSettingsDir), "C:\\Users"},
        {MacroValueOf(ShellFolder::AllUsersDir), "C:\\All"},
        {MacroValueOf(ShellFolder::AllUsersAppDataDir), "C:\\All\\AD"},
        {MacroValueOf(ShellFolder::AllUsersDocumentsDir), "C:\\All\\Docs"},
        {MacroValueOf(ShellFolder::AllUsersStartMenuDir), "C:\\All\\SM"},
        {MacroValueOf(ShellFolder::AllUsersStartProgramMenuDir), "C:\\All\\SM\\P"},
        {MacroValueOf(ShellFolder::AllUsersDesktopDir), "C:\\All\\Desk"},
    };
  }

  void Set(MacroValue v, const std::string& text) { values_[v] = text; }
  const std::set<MacroValue>& Asked() const { return asked_; }

  // The callbacks capture this, so the lookups must not outlive the machine. Date gives "D" plus
  // the form character, and fullPath wraps its argument in FULL(...), so each step shows in the
  // result. Only 0x81 counts as a lead byte.
  MacroLookups Lookups() {
    MacroLookups l;
    l.value = [this](MacroValue v) {
      asked_.insert(v);
      auto it = values_.find(v);
      return it == values_.end() ? std::string() : it->second;
    };
    l.date = [](char form) { return std::string("D") + form; };
    l.fullPath = [](const std::string& p) { return "FULL(" + p + ")"; };
    l.isLeadByte = [](char c) { return static_cast<unsigned char>(c) == 0x81; };
    return l;
  }

  // The defaults resolve nothing, replace folder macros, and join with a backslash.
  MacroExpansion Expand(const std::string& text, bool resolve = false, bool folders = true,
                        const std::string& suffix = "\\") {
    return ExpandMacroText(text, suffix, resolve, folders, Lookups());
  }

private:
  std::map<MacroValue, std::string> values_;
  std::set<MacroValue> asked_;
};

// suffix tells whether a backslash joins the value to text that follows it; drives ("C:\") and
// disks ("C:") never get one.
struct MacroCase {
  const char* macro;
  const char* value;
  bool suffix;
};

// Every macro with the value the fake machine gives it.
const MacroCase kEveryMacro[] = {
    {"<LoggedUserName>", "ann", false},
    {"<UserName>", "Ann Owner", false},
    {"<CompanyName>", "Acme", false},
    {"<ComputerName>", "PC1", false},
    {"<CurrentDomainName>", "DOM", false},
    {"<LastExecutableExitCode>", "0", false},
    {"<ReqFreeDiskSpaceMB>", "0", false},
    {"<EnteredUserName>", "", false},
    {"<EnteredCompanyName>", "", false},
    {"<EnteredStartProgramMenu>", "", false},
    {"<VendorCompanyName>", "", false},
    {"<ProjectName>", "", false},
    {"<ProgramDescriptiveName>", "", false},
    {"<ProgramVersion>", "", false},
    {"<SelectedLanguage>", "", false},
    {"<UnInstallExePath>", "", false},
    {"<Application Folder>", "C:\\Prog", true},
    {"<InstallDir>", "C:\\Prog", true},
    {"<Common Folder>", "C:\\Common", true},
    {"<InstallCommonDir>", "C:\\Common", true},
    {"<Auxiliary Folder>", "D:\\Aux", true},
    {"<InstallAuxDir>", "D:\\Aux", true},
    {"<AbsoluteDir>", "", false},
    {"<Windows Directory>", "C:\\Windows", true},
    {"<WinDir>", "C:\\Windows", true},
    {"<System Directory>", "C:\\Windows\\system32", true},
    {"<WinSysDir>", "C:\\Windows\\system32", true},
    {"<WinSys32Dir>", "C:\\Windows\\system32", true},
    {"<System16 Directory>", "C:\\Windows\\system", true},
    {"<WinSys16Dir>", "C:\\Windows\\system", true},
    {"<InstallDrive>", "C:\\", false},
    {"<WinDrive>", "C:\\", false},
    {"<WinSysDrive>", "C:\\", false},
    {"<OriginDrive>", "E:\\", false},
    {"<InstallDisk>", "C:", false},
    {"<WinDisk>", "C:", false},
    {"<WinSysDisk>", "C:", false},
    {"<OriginDisk>", "E:", false},
    {"<StartMenuDir>", "C:\\SM", true},
    {"<ProgramFilesDir>", "C:\\Program Files", true},
    {"<CommonFilesDir>", "C:\\Program Files\\Common Files", true},
    {"<FontDir>", "C:\\Windows\\Fonts", true},
    {"<SrcDir>", "C:\\Src", true},
    {"<OriginDir>", "E:\\Dist", true},
    {"<TempDir>", "C:\\Temp", true},
    {"<ServiceDir>", "C:\\Svc", true},
    {"<UserDir>", "C:\\Users\\Ann", true},
    {"<UserAppDataDir>", "C:\\Users\\Ann\\AD", true},
    {"<UserLocalAppDataDir>", "C:\\Users\\Ann\\LAD", true},
    {"<MyDocumentsDir>", "C:\\Users\\Ann\\Docs", true},
    {"<UserStartMenuDir>", "C:\\Users\\Ann\\SM", true},
    {"<UserStartProgramMenuDir>", "C:\\Users\\Ann\\SM\\P", true},
    {"<UserDesktopDir>", "C:\\Users\\Ann\\Desk", true},
    {"<DocumentsAndSettingsDir>", "C:\\Users", true},
    {"<AllUsersDir>", "C:\\All", true},
    {"<AllUsersAppDataDir>", "C:\\All\\AD", true},
    {"<AllUsersDocumentsDir>", "C:\\All\\Docs", true},
    {"<AllUsersStartMenuDir>", "C:\\All\\SM", true},
    {"<AllUsersStartProgramMenuDir>", "C:\\All\\SM\\P", true},
    {"<AllUsersDesktopDir>", "C:\\All\\Desk", true},
};

// Each macro gets a fresh machine. Example: "<WinDir>x.exe" gives "C:\Windows\x.exe", while
// "<WinDrive>x.exe" gives "C:\x.exe", since the drive already ends in a backslash. Drives and
// disks come from the first characters of their folder, for instance InstallDrive from "C:\Prog".
TEST(MacroText, EveryMacroAloneAndBeforeAName) {
  for (const MacroCase& c : kEveryMacro) {
    FakeMachine m;
    EXPECT_EQ(m.Expand(c.macro).text, c.value) << c.macro;
    // Any letter case; a folder before more text gets the suffix.
    const std::string expected = std::string(c.value) + (c.suffix ? "\\" : "") + "x.exe";
    EXPECT_EQ(m.Expand(LowerCase(c.macro) + "x.exe").text, expected) << c.macro;
    EXPECT_EQ(m.Expand(UpperCase(c.macro) + "x.exe").text, expected) << c.macro;
  }
}

TEST(MacroText, RunTimeFoldersBySlot) {
  FakeMachine m;
  // RunTimeDir1 plus 2 is slot 3.
  m.Set(static_cast<MacroValue>(static_cast<int>(MacroValue::RunTimeDir1) + 2), "R:\\three");
  m.Set(MacroValue::RunTimeDir8, "R:\\eight");
  EXPECT_EQ(m.Expand("<RunTimeDir_3>a|<RunTimeDir_8>").text, "R:\\three\\a|R:\\eight");
  // Only the two slots that occur in the text are asked for.
  EXPECT_EQ(m.Asked(), (std::set<MacroValue>{static_cast<MacroValue>(
                           static_cast<int>(MacroValue::RunTimeDir1) + 2),
                                              MacroValue::RunTimeDir8}));
  // Slots outside 1..8 are not macros.
  EXPECT_EQ(m.Expand("<RunTimeDir_0><RunTimeDir_9>").text, "<RunTimeDir_0><RunTimeDir_9>");
}

TEST(MacroText, AsksOnlyForMacrosThatOccur) {
  FakeMachine m;
  // Both macros are served by a single WindowsDir value. Text without macros asks for nothing,
  // even with resolving on, because it holds no "..".
  EXPECT_EQ(m.Expand("<WinDir>a.exe /x <WinDrive>").text, "C:\\Windows\\a.exe /x C:\\");
  EXPECT_EQ(m.Asked(), std::set<MacroValue>{MacroValue::WindowsDir});
  FakeMachine plain;
  EXPECT_EQ(plain.Expand("C:\\a\\b.exe", true).text, "C:\\a\\b.exe");
  EXPECT_TRUE(plain.Asked().empty());
}

struct TextCase {
  const char* text;
  const char* expected;
};

void ExpectAll(FakeMachine& m, std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) EXPECT_EQ(m.Expand(c.text).text, c.expected) << c.text;
}

// A folder followed by text gets the suffix, but none when a blank follows or when it ends the
// text. If the text starts and ends with the same character that is neither a letter nor '<', it
// is a list, and a folder that ends a list item gets no suffix. In "<WinDir> <WinDir>x" the first
// occurrence, followed by a blank, rules that none gets a suffix, giving "C:\Windowsx".
TEST(MacroText, FolderSuffixRule) {
  FakeMachine m;
  ExpectAll(m, {
      {"<WinDir>", "C:\\Windows"},
      {"<WinDir>System32", "C:\\Windows\\System32"},
      {"<WinDir> /s", "C:\\Windows /s"},
      {"\"<WinDir>\"", "\"C:\\Windows\""},  // a quoted folder reads as a one-item list
      {"|<WinDir>|<TempDir>|", "|C:\\Windows|C:\\Temp|"},
      {",<WinDir>,x,", ",C:\\Windows,x,"},
      // The list test needs the same character at both ends and no letter or '<'.
      {"|<WinDir>|x", "|C:\\Windows\\|x"},
      {"a<WinDir>a", "aC:\\Windows\\a"},
      {"<WinDir><", "C:\\Windows\\<"},
      // The first occurrence decides for all of them.
      {"<WinDir>a;<windir>b", "C:\\Windows\\a;C:\\Windows\\b"},
      {"<WinDir> <WinDir>x", "C:\\Windows C:\\Windowsx"},
      {"<WinDir>x <WinDir>", "C:\\Windows\\x C:\\Windows\\"},
  });
  // The suffix argument sets the separator; an empty one joins the value directly to the text.
  EXPECT_EQ(m.Expand("<WinDir>x", false, true, "/").text, "C:\\Windows/x");
  EXPECT_EQ(m.Expand("<WinDir>x", false, true, "").text, "C:\\Windowsx");
}

// An install-folder macro directly followed by a folder macro is dropped. The name macro
// <ComputerName> is replaced before this test, so the text after <InstallDir> becomes "PC1" and it
// stays. <AbsoluteDir> is empty, so the absolute path after it stands alone.
TEST(MacroText, InstallFolderDropRule) {
  FakeMachine m;
  ExpectAll(m, {
      {"<installdir>App.exe", "C:\\Prog\\App.exe"},
      {"<InstallDir><Windows Directory>Notepad.exe", "C:\\Windows\\Notepad.exe"},
      {"<InstallCommonDir><System Directory>a.dll", "C:\\Windows\\system32\\a.dll"},
      {"<InstallAuxDir><Application Folder>a", "C:\\Prog\\a"},
      // "<WinDir>" is replaced only after the drop test, so the install folder stays in front.
      {"<InstallDir><WinDir>Notepad.exe", "C:\\Prog\\C:\\Windows\\Notepad.exe"},
      // A name macro is not a folder: it changes the text before the test's starting point.
      {"<InstallDir><ComputerName>.exe", "C:\\Prog\\PC1.exe"},
      {"<AbsoluteDir>D:\\Tools\\t.exe", "D:\\Tools\\t.exe"},
      {"<InstallDir><AbsoluteDir>", "C:\\Prog"},  // removed first, so the folder ends the text
  });
  m.Set(static_cast<MacroValue>(static_cast<int>(MacroValue::RunTimeDir1)), "R:\\rt");
  // A run-time folder also drops the install folder in front of it.
  EXPECT_EQ(m.Expand("<InstallDir><RunTimeDir_1>a.exe").text, "R:\\rt\\a.exe");
}

TEST(MacroText, EmptyFoldersAreReported) {
  FakeMachine m;
  m.Set(MacroValue::ApplicationFolder, "");
  // The empty folder still gets its suffix, giving "\App.exe", and it is reported under its usual
  // spelling even though it was written in lower case.
  MacroExpansion e = m.Expand("<installdir>App.exe");
  EXPECT_EQ(e.text, "\\App.exe");
  EXPECT_EQ(e.emptyFolders, Strings{"<InstallDir>"});
  e = m.Expand("<InstallDrive>App.exe <InstallDisk>");
  // The drive and disk of an empty folder are empty too, and each is reported in the order it
  // appears.
  EXPECT_EQ(e.text, "App.exe ");
  EXPECT_EQ(e.emptyFolders, (Strings{"<InstallDrive>", "<InstallDisk>"}));
  // Run-time folders are empty in this program; a dropped install folder is no loss.
  e = m.Expand("<InstallDir><RunTimeDir_2>a.exe");
  EXPECT_EQ(e.text, "\\a.exe");
  EXPECT_EQ(e.emptyFolders, Strings{"<RunTimeDir_2>"});
  // Values that are empty by definition are not missing folders.
  e = m.Expand("<AbsoluteDir><EnteredUserName><UnInstallExePath><WinDir>");
  EXPECT_EQ(e.text, "C:\\Windows");
  EXPECT_TRUE(e.emptyFolders.empty());
}

// A disk is simply the first two characters of the folder. For the network folder those are two
// backslashes.
TEST(MacroText, DrivesOfBareDisks) {
  FakeMachine m;
  m.Set(MacroValue::OriginDir, "E:");
  m.Set(MacroValue::WindowsDir, "\\\\srv\\win");
  // "E:" alone would be the current folder of drive E, not its root.
  EXPECT_EQ(m.Expand("<OriginDrive>setup.log").text, "E:\\setup.log");
  EXPECT_EQ(m.Expand("<OriginDisk>").text, "E:");
  EXPECT_EQ(m.Expand("<WinDisk>").text, "\\\\");
}

TEST(MacroText, ReplacementOrder) {
  FakeMachine m;
  // A value is open to the macros replaced after it, never to those replaced before.
  m.Set(MacroValue::LoggedUserName, "<ComputerName>");
  m.Set(MacroValue::CompanyName, "<UserName>");
  m.Set(MacroValue::UserName, "<Date=1><WinDir>");
  ExpectAll(m, {
      {"<LoggedUserName>", "PC1"},
      {"<CompanyName>", "<UserName>"},
      {"<UserName>", "<Date=1>C:\\Windows"},
  });
  m.Set(MacroValue::TempDir, "<WinDir>");
  m.Set(MacroValue::WindowsDir, "<TempDir>");
  // WinDir comes before TempDir. So the "<WinDir>" inside TempDir's value stays, while <WinDir>
  // becomes "<TempDir>", which in turn becomes "<WinDir>".
  EXPECT_EQ(m.Expand("<TempDir>").text, "<WinDir>");
  EXPECT_EQ(m.Expand("<WinDir>").text, "<WinDir>");
  // A folder value holding an install-folder macro changed the text: the drop test removes it.
  m.Set(MacroValue::SystemDir, "<InstallDir>sys");
  // <System Directory> becomes "<InstallDir>sys". The drop test then removes "<InstallDir>", which
  // leaves "sys".
  EXPECT_EQ(m.Expand("<System Directory>").text, "sys");
}

TEST(MacroText, NamesOnlyWithoutFolderMacros) {
  FakeMachine m;
  ExpectAll(m, {{"<WinDir>\\\\a <UserName>", "C:\\Windows\\a Ann Owner"}});
  // With folders off, only name macros are replaced, and the doubled backslash is left as it was.
  EXPECT_EQ(m.Expand("<WinDir>\\\\a <UserName>", false, false).text, "<WinDir>\\\\a Ann Owner");
  EXPECT_EQ(m.Expand("<InstallDir><UserName>", false, false).text, "<InstallDir>Ann Owner");
}

// Unknown or unterminated macros stay as written. In "<<WinDir>>" the inner macro is replaced and
// gets the suffix, because '>' follows it.
TEST(MacroText, UnknownMacrosStay) {
  FakeMachine m;
  ExpectAll(m, {
      {"<Foo>\\x", "<Foo>\\x"},
      {"<WinDirX>", "<WinDirX>"},
      {"<WinDir", "<WinDir"},
      {"<<WinDir>>", "<C:\\Windows\\>"},
      {"<Foo><WinDir>a", "<Foo>C:\\Windows\\a"},
  });
}

// Only the first "<Date=" is examined. Its form must be one character from 0 to 7 or '#', followed
// by '>'; otherwise every date macro in the text stays, even though the fake would accept any
// form.
TEST(MacroText, DateMacro) {
  FakeMachine m;
  ExpectAll(m, {
      {"<Date=6>", "D6"},
      {"log_<date=#>.txt", "log_D#.txt"},
      {"<Date=0><Date=1>", "D0<Date=1>"},  // only the first
      {"<Date=7><WinDir>", "D7C:\\Windows"},
      {"<Date=9>", "<Date=9>"},
      {"<Date=8><Date=1>", "<Date=8><Date=1>"},  // the first decides
      {"<Date=>", "<Date=>"},
      {"<Date=6", "<Date=6"},
      {"<Date=6x>", "<Date=6x>"},  // no character is taken for the bracket
      {"<Date=", "<Date="},
  });
}

// A folder value that already ends in a backslash joins without doubling it. A network folder
// keeps its leading pair, including at the start of a list item.
TEST(MacroText, BackslashesCollapseOnlyAfterFolderMacros) {
  FakeMachine m;
  m.Set(MacroValue::ApplicationFolder, "C:\\Prog\\");
  ExpectAll(m, {
      {"<InstallDir>a.exe", "C:\\Prog\\a.exe"},
      {"<InstallDir>\\\\sub\\\\\\a.exe", "C:\\Prog\\sub\\a.exe"},
      {"<ComputerName>\\\\x", "PC1\\\\x"},  // a name macro alone leaves the text as it was
      {"<Foo>\\\\x", "<Foo>\\\\x"},
  });
  m.Set(MacroValue::ApplicationFolder, "\\\\srv\\share");
  EXPECT_EQ(m.Expand("<InstallDir>a.exe").text, "\\\\srv\\share\\a.exe");
  EXPECT_EQ(m.Expand("|<InstallDir>|\\\\srv\\b|").text, "|\\\\srv\\share|\\\\srv\\b|");
}

TEST(MacroText, CollapseBackslashes) {
  // 0x81 acts as a lead byte, so the byte after it belongs to the same character.
  const auto lead = [](char c) { return static_cast<unsigned char>(c) == 0x81; };
  const TextCase cases[] = {
      {"C:\\a\\\\b", "C:\\a\\b"},
      {"x\\\\\\\\y", "x\\y"},
      {"\\\\srv\\s\\\\x", "\\\\srv\\s\\x"},
      {"\\\\\\srv", "\\\\srv"},
      {"a\\\\b\\\\", "a\\b\\"},
      {"|\\\\srv\\a|\\\\srv\\b|", "|\\\\srv\\a|\\\\srv\\b|"},
      {"|a\\\\b|", "|a\\b|"},
      {"a\x81\\\\b", "a\x81\\\\b"},  // the first "\" is the second byte of a character
      // 0x81 0x81 is one character: the pair after it is two separators.
      {"a\x81\x81\\\\b", "a\x81\x81\\b"},
      {"\x81\\\\\\x", "\x81\\\\x"},  // a character ending in "\", then a doubled separator
      {"\\\\", "\\\\"},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(CollapseBackslashes(c.text, lead), c.expected) << c.text;
  // Without a lead-byte test, 0x81 is a plain byte, and the pair after it collapses.
  EXPECT_EQ(CollapseBackslashes("a\x81\\\\b", {}), "a\x81\\b");
}

// Only a text or list item with ".." next to a backslash goes through full; "a..b" is left alone.
// Only ',' and '|' open a list, and only when the text also ends with the same character.
TEST(MacroText, RelativePartsResolve) {
  std::vector<std::string> calls;
  const auto full = [&](const std::string& p) {
    calls.push_back(p);
    return "FULL(" + p + ")";
  };
  const TextCase cases[] = {
      {"a\\..\\b", "FULL(a\\..\\b)"},
      {"..\\b", "FULL(..\\b)"},
      {"C:\\a\\..", "FULL(C:\\a\\..)"},
      {"a..b", "a..b"},
      {"C:\\a\\b", "C:\\a\\b"},
      {"|a\\..\\b|c|..\\d|", "|FULL(a\\..\\b)|c|FULL(..\\d)|"},
      {",x..\\y,z,", ",FULL(x..\\y),z,"},
      {"|a\\..\\b", "|FULL(a\\..\\b)"},
      {";a\\..\\b;", "FULL(;a\\..\\b;)"},  // only ',' and '|' open a list
  };
  for (const TextCase& c : cases) EXPECT_EQ(ResolveRelativeParts(c.text, full), c.expected) << c.text;
  // The count traces as 3 for the single texts, plus 2 items in the first list, plus 1 in the
  // second, plus 1 each for the two texts that are not lists, giving 8.
  EXPECT_EQ(calls.size(), 8u);
}

TEST(MacroText, ResolvingIsTheLastStep) {
  FakeMachine m;
  // Resolving comes after expansion, so FULL receives the expanded folder; with folders off, the
  // macro itself ends up inside FULL.
  EXPECT_EQ(m.Expand("C:\\a\\..\\b.exe", true).text, "FULL(C:\\a\\..\\b.exe)");
  EXPECT_EQ(m.Expand("<WinDir>..\\x.exe", true).text, "FULL(C:\\Windows\\..\\x.exe)");
  EXPECT_EQ(m.Expand("<WinDir>..\\x.exe", true, false).text, "FULL(<WinDir>..\\x.exe)");
  EXPECT_EQ(m.Expand("<WinDir>..\\x.exe", false).text, "C:\\Windows\\..\\x.exe");
}

// 2024-03-05 14:07:09 as a day count.
constexpr double kMarch5 = 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// kMarch5 falls on 2024-03-05 at 14:07:09. Form '#' uses the locale's date separator and month
// name, and form 7 uses the locale's time separator; forms 1 to 6 always use "-". Any form not
// listed gives an empty string.
TEST(DateMacro, Forms) {
  const DateLocale english;
  const TextCase cases[] = {
      {"#", "05/March/2024"},      {"1", "05-03-24"},   {"2", "03-05-24"},
      {"3", "24-03-05"},           {"4", "05-03-2024"}, {"5", "03-05-2024"},
      {"6", "2024-03-05"},         {"7", "2024-03-05 14:07:09"},
      {"8", ""},                   {"x", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(DateMacroText(c.text[0], kMarch5, english), c.expected) << c.text;
  DateLocale other;
  other.dateSeparator = ".";
  other.timeSeparator = "h";
  // Month names are indexed from 0, so index 2 is March.
  other.monthNames[2] = "M\xE4rz";
  EXPECT_EQ(DateMacroText('#', kMarch5, other), "05.M\xE4rz.2024");
  EXPECT_EQ(DateMacroText('7', kMarch5, other), "2024-03-05 14h07h09");
  EXPECT_EQ(DateMacroText('1', kMarch5, other), "05-03-24");  // "-" is not the separator
  // A fraction of 0.99999 is about 86399.1 seconds, which shows as 23:59:59 on the same day rather
  // than rolling over to the next.
  EXPECT_EQ(DateMacroText('7', 39813.99999, english), "2008-12-31 23:59:59");
}

// Form '0' counts days since 36526, with halves rounded to the even neighbour: 36526.5 gives 0.5,
// which rounds to 0; 36527.5 gives 1.5, which rounds to 2; 36524.5 gives -1.5, which rounds to -2.
// For kMarch5, 8830.59 rounds to 8831.
TEST(DateMacro, DaysSince2000RoundHalfToEven) {
  const DateLocale english;
  const struct {
    double date;
    const char* expected;
  } cases[] = {
      {36526.0, "0"},  {36526.5, "0"},   {36527.5, "2"},   {36526.49, "0"}, {36526.51, "1"},
      {kMarch5, "8831"}, {36525.0, "-1"}, {36525.5, "0"},   {36524.5, "-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateMacroText('0', c.date, english), c.expected) << c.date;
}

TEST(RunTimeDirs, ResolvedOnceAndKept) {
  // Slots are numbered 1 to 8; slots 1 and 3 are empty here.
  RunTimeDirs dirs({"", "<Two>", "", "", "", "", "", "<Eight>"});
  int calls = 0;
  const auto resolve = [&](const std::string& d) {
    ++calls;
    return "R" + d;
  };
  EXPECT_EQ(dirs.Get(2, resolve), "R<Two>");
  EXPECT_EQ(dirs.Get(2, resolve), "R<Two>");
  EXPECT_EQ(dirs.Get(8, resolve), "R<Eight>");
  EXPECT_EQ(calls, 2);
  // Empty or out-of-range slots return "" without calling resolve.
  for (int slot : {0, 9, -1, 1, 3}) EXPECT_EQ(dirs.Get(slot, resolve), "") << slot;
  EXPECT_EQ(calls, 2);
}

TEST(RunTimeDirs, EmptyDefinitionsNeverResolve) {
  RunTimeDirs dirs;
  int calls = 0;
  for (int round = 0; round < 2; ++round) {
    for (int slot = 1; slot <= RunTimeDirs::Count; ++slot) {
      EXPECT_EQ(dirs.Get(slot, [&](const std::string&) { return std::to_string(++calls); }), "");
    }
  }
  EXPECT_EQ(calls, 0);
}

// Resolving slot 1 asks for slot 1 again; that inner request returns "", so the result is "x"
// instead of endless recursion.
TEST(RunTimeDirs, SelfReferenceEndsEmpty) {
  RunTimeDirs dirs({"<RunTimeDir_1>"});
  std::function<std::string(const std::string&)> resolve = [&](const std::string&) {
    return std::string("x").append(dirs.Get(1, resolve));
  };
  EXPECT_EQ(dirs.Get(1, resolve), "x");
}

}  // namespace
