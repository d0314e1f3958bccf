/*
 * Finds a profile or menu folder by asking the system through ShellSystem and, when there is no
 * usable answer, trying fall-backs in a fixed order that ends with folders formed from the Windows
 * folder. Finder holds only a reference to the ShellSystem and supplies the steps. FindShellFolder
 * picks, for each ShellFolder value, which lookup comes first and which fall-back follows. A
 * candidate counts only when it is non-empty and isFolder accepts it. Fall-backs are lambdas, so
 * each is formed only after the choice before it has failed.
 */
#include "paths/shell_folders.h"

#include "util/text.h"

namespace {

class Finder {
public:
  explicit Finder(const ShellSystem& system) : s_(system) {}

  // Empty text is rejected without asking isFolder, so a lookup with no answer falls through to
  // the next choice.
  bool Exists(const std::string& path) const { return !path.empty() && s_.isFolder(path); }

  // An unset lookup callback is treated like a lookup with no answer.
  std::string Folder(int csidl) const { return s_.folderLookup ? s_.folderLookup(csidl) : ""; }
  std::string Special(int csidl) const { return s_.specialLookup ? s_.specialLookup(csidl) : ""; }
  std::string Windows() const { return WithBackslash(s_.windowsDir(), false); }

  // The Windows folder's "Profiles\<owner>" of old systems, else the Windows folder.
  std::string Profile() const {
    const std::string owner = s_.registeredOwner();
    // The owner is a registry text: only a plain name may pick a folder under Profiles.
    const bool plain = !owner.empty() && owner != "." && owner != ".." &&
                       owner.find_first_of("\\/:") == std::string::npos;
    // This path is formed even for an owner that is not plain, but it is used only for a plain
    // one. An empty owner is never plain, so it gives the Windows folder.
    const std::string profile = Join(Windows(), "Profiles\\" + owner);
    return plain && Exists(profile) ? profile : Windows();
  }

  // For example, C:\WINDOWS and Desktop give C:\WINDOWS\Desktop.
  static std::string Join(const std::string& folder, const std::string& name) {
    return WithBackslash(folder, true) + name;
  }

  static std::string Parent(const std::string& path) {
    return WithBackslash(ExtractFileDir(WithBackslash(path, false)), false);
  }

  // Up `levels` folders from the lookup's folder, each step only from a folder that exists.
  std::string Up(int csidl, int levels) const {
    std::string path = Folder(csidl);
    // A step is taken only from a folder that exists, so a missing folder comes back unchanged and
    // the caller's existence test rejects it. With levels 1, C:\Users\x\Documents gives
    // C:\Users\x.
    for (int i = 0; i < levels && Exists(path); ++i) path = Parent(path);
    return path;
  }

  // The fall-back is formed only when needed: forming it may ask the shell, which creates
  // folders.
  template <typename Fallback>
  std::string FirstExisting(const std::string& a, Fallback b) const {
    return Exists(a) ? a : b();
  }

  // The user's folder is the parent of the documents folder. The all-users folder is the parent of
  // the common application-data folder, else the Windows folder.
  std::string UserDir() const { return FirstExisting(Up(Csidl::PersonalCreate, 1), [&] { return Profile(); }); }
  std::string AllUsersDir() const {
    return FirstExisting(Up(Csidl::CommonAppDataCreate, 1), [&] { return Windows(); });
  }

  // The shell's folder, else the user's profile folder's, else the all-users one.
  std::string UserMenu(int csidl, const std::string& name) const {
    const std::string special = Special(csidl);
    if (Exists(special)) return special;
    // The last fall-back is returned whether or not it exists.
    return FirstExisting(Join(UserDir(), name), [&] { return Join(AllUsersDir(), name); });
  }

  std::string AllUsersMenu(int csidl, const std::string& name) const {
    return FirstExisting(Special(csidl), [&] { return Join(AllUsersDir(), name); });
  }

private:
  const ShellSystem& s_;
};

}  // namespace

std::string FindShellFolder(ShellFolder folder, const ShellSystem& system) {
  const Finder f(system);
  const std::string startMenu = "Start Menu";
  const std::string programs = "Start Menu\\Programs";
  const auto profile = [&] { return f.Profile(); };
  const auto windows = [&] { return f.Windows(); };
  // A fall-back folder: a name inside the folder that base gives.
  const auto In = [&](auto base, const char* name) { return [=, &f] { return f.Join(base(), name); }; };
  switch (folder) {
    case ShellFolder::UserDir: return f.UserDir();
    case ShellFolder::DocumentsAndSettingsDir:
      // This goes two levels up from the documents folder: C:\Documents and Settings\x\My
      // Documents gives C:\Documents and Settings.
      return f.FirstExisting(f.Up(Csidl::PersonalCreate, 2), profile);
    case ShellFolder::AllUsersDir: return f.AllUsersDir();
    case ShellFolder::UserAppDataDir:
      return f.FirstExisting(f.Folder(Csidl::AppDataCreate), In(profile, "Application Data"));
    case ShellFolder::UserLocalAppDataDir:
      return f.FirstExisting(f.Folder(Csidl::LocalAppDataCreate),
                             In(profile, "Application Data"));
    case ShellFolder::MyDocumentsDir:
      return f.FirstExisting(f.Folder(Csidl::PersonalCreate), In(profile, "My Documents"));
    case ShellFolder::AllUsersAppDataDir:
      return f.FirstExisting(f.Folder(Csidl::CommonAppDataCreate),
                             In(windows, "Application Data"));
    case ShellFolder::AllUsersDocumentsDir:
      return f.FirstExisting(f.Folder(Csidl::CommonDocumentsCreate), In(windows, "Documents"));
    case ShellFolder::UserStartMenuDir: return f.UserMenu(Csidl::StartMenu, startMenu);
    case ShellFolder::UserStartProgramMenuDir: return f.UserMenu(Csidl::Programs, programs);
    case ShellFolder::UserDesktopDir: return f.UserMenu(Csidl::DesktopDirectory, "Desktop");
    case ShellFolder::AllUsersStartMenuDir: return f.AllUsersMenu(Csidl::CommonStartMenu, startMenu);
    case ShellFolder::AllUsersStartProgramMenuDir:
      return f.AllUsersMenu(Csidl::CommonPrograms, programs);
    case ShellFolder::AllUsersDesktopDir:
      return f.AllUsersMenu(Csidl::CommonDesktopDirectory, "Desktop");
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}
