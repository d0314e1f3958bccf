/*
 * Expands the "<...>" macros of a text in a fixed order: the date macro, the name and constant
 * macros, then, when folderMacros is set, named folders, install folders, Windows folders, drives
 * and disks, and the other system folders. Expander holds the text as it is rewritten and records
 * each folder or drive macro whose value came back empty. Values come through MacroLookups and are
 * asked for only when their macro is found. Backslashes are collapsed only when folder macros
 * changed the text, and relative parts are resolved last when asked for.
 */
#include "paths/macro_text.h"

#include <string_view>

#include "util/text.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The drive ("C:\", three characters) or disk ("C:", two) of a folder. A folder that is a bare
// disk ("C:") still gives a drive with its backslash: "C:" alone would name the current folder
// of that disk instead of its root.
std::string DrivePart(const std::string& folder, size_t length) {
  std::string part = folder.substr(0, length);
  // Only the three-character form gets the backslash, and only from a bare disk: "C:" gives "C:\",
  // while "C:\Program" already gives "C:\".
  if (length == 3 && part.size() == 2 && part[1] == ':') part.push_back('\\');
  return part;
}

class Expander {
public:
  Expander(std::string text, const std::string& folderSuffix, const MacroLookups& lookups)
      : text_(std::move(text)), suffix_(folderSuffix), lookups_(lookups) {}

  void Date() {
    // Only the first "<Date=" is looked at, and Date is called once, so a later date macro stays
    // in the text.
    const size_t at = FindText(text_, "<Date=");
    if (at == std::string::npos) return;
    // Only the complete form "<Date=x>": a longer tail is not a date macro, and its characters
    // must not be eaten in place of the closing bracket.
    const size_t form = at + 6;
    if (form + 1 >= text_.size() || text_[form + 1] != '>') return;
    const char x = text_[form];
    if (x != '#' && (x < '0' || x > '7')) return;
    const std::string date = lookups_.date ? lookups_.date(x) : "";
    // Without a date lookup the macro is removed, not left in place.
    text_ = text_.substr(0, at) + date + text_.substr(form + 2);
  }

  void Constant(std::string_view macro, std::string_view value) {
    // Replaces every occurrence, not just the first.
    text_ = ReplaceAllText(std::move(text_), macro, value);
  }

  void Name(std::string_view macro, MacroValue value) {
    if (FindText(text_, macro) == std::string::npos) return;
    Constant(macro, Lookup(value));
  }

  void Folder(std::string_view macro, MacroValue value) {
    const size_t at = FindText(text_, macro);
    if (at == std::string::npos) return;
    const std::string folder = Lookup(value);
    NoteEmpty(macro, folder);
    // The first occurrence's following character decides whether the suffix is added, and that
    // choice applies to every occurrence replaced.
    Constant(macro, BareAt(at + macro.size()) ? folder : folder + suffix_);
  }

  void Drive(std::string_view macro, MacroValue folderValue, size_t length) {
    if (FindText(text_, macro) == std::string::npos) return;
    const std::string part = DrivePart(Lookup(folderValue), length);
    // DrivePart of an empty folder is empty, so an unknown folder is recorded here too.
    NoteEmpty(macro, part);
    Constant(macro, part);
  }

  const std::string& Text() const { return text_; }
  // Moves empty_ out, so a second call would give an empty list.
  MacroExpansion Result(std::string text) { return {std::move(text), std::move(empty_)}; }

private:
  // Without a value lookup every macro gets an empty value, which Folder and Drive then record as
  // empty.
  std::string Lookup(MacroValue value) const { return lookups_.value ? lookups_.value(value) : ""; }

  void NoteEmpty(std::string_view macro, const std::string& value) {
    if (value.empty()) empty_.emplace_back(macro);
  }

  // The folder stands bare (no suffix) at the end of the text, before a blank, or at the end
  // of an item of a delimited list.
  bool BareAt(size_t after) const {
    if (after >= text_.size()) return true;
    const char next = text_[after];
    if (next == ' ') return true;
    // A delimited list is taken to be a text that starts and ends with the same character that
    // also follows the macro; "<" and letters are excluded. In ";<WinDir>;" the ";" after the
    // macro makes it bare.
    return next == text_.front() && next == text_.back() && next != '<' && !IsAsciiLetter(next);
  }

  std::string text_;
  const std::string& suffix_;
  const MacroLookups& lookups_;
  std::vector<std::string> empty_;
};

void NameMacros(Expander& e) {
  e.Name("<LoggedUserName>", MacroValue::LoggedUserName);
  e.Name("<UserName>", MacroValue::UserName);
  e.Name("<CompanyName>", MacroValue::CompanyName);
  e.Name("<ComputerName>", MacroValue::ComputerName);
  e.Name("<CurrentDomainName>", MacroValue::CurrentDomainName);
  // These two are fixed at "0" rather than looked up.
  e.Constant("<LastExecutableExitCode>", "0");
  e.Constant("<ReqFreeDiskSpaceMB>", "0");
  // This program holds none of the answers a setup collects.
  for (const char* macro : {"<EnteredUserName>", "<EnteredCompanyName>", "<EnteredStartProgramMenu>",
                            "<VendorCompanyName>", "<ProjectName>", "<ProgramDescriptiveName>",
                            "<ProgramVersion>", "<SelectedLanguage>"}) {
    e.Constant(macro, "");
  }
}

void NamedFolderMacros(Expander& e) {
  e.Constant("<UnInstallExePath>", "");
  // The eight run-time macros are tried only when some "<RunTimeDir_" occurs; n = 3 maps to
  // RunTimeDir1 + 2.
  if (FindText(e.Text(), "<RunTimeDir_") != std::string::npos) {
    for (int n = 1; n <= 8; ++n) {
      e.Folder("<RunTimeDir_" + IntToStr(n) + ">",
               static_cast<MacroValue>(static_cast<int>(MacroValue::RunTimeDir1) + n - 1));
    }
  }
  e.Folder("<Application Folder>", MacroValue::ApplicationFolder);
  e.Folder("<Common Folder>", MacroValue::CommonFolder);
  e.Folder("<Auxiliary Folder>", MacroValue::AuxiliaryFolder);
  e.Folder("<Windows Directory>", MacroValue::WindowsDir);
  e.Folder("<System Directory>", MacroValue::SystemDir);
  e.Folder("<System16 Directory>", MacroValue::System16Dir);
}

void InstallFolderMacros(Expander& e, const std::string& before) {
  // A path that already names its folder by one of the macros above keeps only that folder.
  if (e.Text() != before) {
    // before is the text after the name macros, so any change means a named-folder macro was
    // replaced; the install macros are then removed without a value.
    for (const char* macro : {"<InstallDir>", "<InstallCommonDir>", "<InstallAuxDir>"}) {
      e.Constant(macro, "");
    }
  }
  // Removed both before and after the install folders, so an occurrence that an install folder's
  // value brings in is removed too.
  e.Constant("<AbsoluteDir>", "");
  e.Folder("<InstallDir>", MacroValue::ApplicationFolder);
  e.Folder("<InstallCommonDir>", MacroValue::CommonFolder);
  e.Folder("<InstallAuxDir>", MacroValue::AuxiliaryFolder);
  e.Constant("<AbsoluteDir>", "");
}

void DriveMacros(Expander& e) {
  struct DriveMacro {
    const char* drive;
    const char* disk;
    MacroValue folder;
  };
  static const DriveMacro drives[] = {
      {"<InstallDrive>", "<InstallDisk>", MacroValue::ApplicationFolder},
      {"<WinDrive>", "<WinDisk>", MacroValue::WindowsDir},
      {"<WinSysDrive>", "<WinSysDisk>", MacroValue::SystemDir},
      {"<OriginDrive>", "<OriginDisk>", MacroValue::OriginDir},
  };
  // Every drive form is replaced before any disk form; both read the same folder, three or two
  // characters of it.
  for (const DriveMacro& d : drives) e.Drive(d.drive, d.folder, 3);
  for (const DriveMacro& d : drives) e.Drive(d.disk, d.folder, 2);
}

void SystemFolderMacros(Expander& e) {
  struct FolderMacro {
    const char* macro;
    MacroValue value;
  };
  static const FolderMacro windowsFolders[] = {
      {"<WinDir>", MacroValue::WindowsDir},
      {"<WinSysDir>", MacroValue::SystemDir},
      {"<WinSys32Dir>", MacroValue::SystemDir},
      {"<WinSys16Dir>", MacroValue::System16Dir},
  };
  static const FolderMacro otherFolders[] = {
      {"<StartMenuDir>", MacroValue::StartMenuDir},
      {"<ProgramFilesDir>", MacroValue::ProgramFilesDir},
      {"<CommonFilesDir>", MacroValue::CommonFilesDir},
      {"<FontDir>", MacroValue::FontDir},
      {"<SrcDir>", MacroValue::SrcDir},
      {"<OriginDir>", MacroValue::OriginDir},
      {"<TempDir>", MacroValue::TempDir},
      {"<ServiceDir>", MacroValue::ServiceDir},
      {"<UserDir>", MacroValueOf(ShellFolder::UserDir)},
      {"<UserAppDataDir>", MacroValueOf(ShellFolder::UserAppDataDir)},
      {"<UserLocalAppDataDir>", MacroValueOf(ShellFolder::UserLocalAppDataDir)},
      {"<MyDocumentsDir>", MacroValueOf(ShellFolder::MyDocumentsDir)},
      {"<UserStartMenuDir>", MacroValueOf(ShellFolder::UserStartMenuDir)},
      {"<UserStartProgramMenuDir>", MacroValueOf(ShellFolder::UserStartProgramMenuDir)},
      {"<UserDesktopDir>", MacroValueOf(ShellFolder::UserDesktopDir)},
      {"<DocumentsAndSettingsDir>", MacroValueOf(ShellFolder::DocumentsAndSettingsDir)},
      {"<AllUsersDir>", MacroValueOf(ShellFolder::AllUsersDir)},
      {"<AllUsersAppDataDir>", MacroValueOf(ShellFolder::AllUsersAppDataDir)},
      {"<AllUsersDocumentsDir>", MacroValueOf(ShellFolder::AllUsersDocumentsDir)},
      {"<AllUsersStartMenuDir>", MacroValueOf(ShellFolder::AllUsersStartMenuDir)},
      {"<AllUsersStartProgramMenuDir>", MacroValueOf(ShellFolder::AllUsersStartProgramMenuDir)},
      {"<AllUsersDesktopDir>", MacroValueOf(ShellFolder::AllUsersDesktopDir)},
  };
  // "<WinSysDir>" and "<WinSys32Dir>" both give the system folder; drives and disks are expanded
  // between these and the other folders.
  for (const FolderMacro& f : windowsFolders) e.Folder(f.macro, f.value);
  DriveMacros(e);
  for (const FolderMacro& f : otherFolders) e.Folder(f.macro, f.value);
}

}  // namespace

MacroExpansion ExpandMacroText(const std::string& text, const std::string& folderSuffix,
                               bool resolveRelative, bool folderMacros,
                               const MacroLookups& lookups) {
  Expander e(text, folderSuffix, lookups);
  std::string result = text;
  // A text with no "<" holds no macro, so only the relative-part step can change it.
  if (text.find('<') != std::string::npos) {
    e.Date();
    NameMacros(e);
    // result keeps the text after the name macros; it takes the folder expansion only when that
    // changed the text, and then passed through CollapseBackslashes.
    result = e.Text();
    if (folderMacros) {
      // A copy is needed: e.Text() refers to the expander's text, which the next steps rewrite.
      const std::string named = e.Text();
      NamedFolderMacros(e);
      InstallFolderMacros(e, named);
      SystemFolderMacros(e);
      if (e.Text() != named) result = CollapseBackslashes(e.Text(), lookups.isLeadByte);
    }
  }
  // Runs on the final text whether or not it held macros.
  if (resolveRelative) result = ResolveRelativeParts(result, lookups.fullPath);
  return e.Result(std::move(result));
}
