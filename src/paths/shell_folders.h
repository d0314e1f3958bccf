#pragma once
// Which shell folder each profile folder comes from, and the fall-backs, down to folders
// formed from the Windows folder, when the shell has no answer. The system's answers come in
// through ShellSystem, asked only when a step needs them.
#include <functional>
#include <string>

// Special folder identifiers; the create flag (0x8000) asks the shell to make a missing folder.
namespace Csidl {
constexpr int PersonalCreate = 0x8005;
constexpr int AppDataCreate = 0x801A;
constexpr int LocalAppDataCreate = 0x801C;
constexpr int CommonAppDataCreate = 0x8023;
constexpr int CommonDocumentsCreate = 0x802E;
constexpr int Programs = 2;
constexpr int StartMenu = 11;
constexpr int DesktopDirectory = 16;
constexpr int CommonStartMenu = 22;
constexpr int CommonPrograms = 23;
constexpr int CommonDesktopDirectory = 25;
}  // namespace Csidl

enum class ShellFolder {
  UserDir,
  UserAppDataDir,
  UserLocalAppDataDir,
  MyDocumentsDir,
  UserStartMenuDir,
  UserStartProgramMenuDir,
  UserDesktopDir,
  DocumentsAndSettingsDir,
  AllUsersDir,
  AllUsersAppDataDir,
  AllUsersDocumentsDir,
  AllUsersStartMenuDir,
  AllUsersStartProgramMenuDir,
  AllUsersDesktopDir,
};

struct ShellSystem {
  std::function<std::string(int csidl)> folderLookup;   // empty text when there is no answer
  std::function<std::string(int csidl)> specialLookup;  // empty text when there is no answer
  std::function<bool(const std::string& path)> isFolder;
  std::function<std::string()> windowsDir;
  std::function<std::string()> registeredOwner;
};

// The folder without a trailing backslash; it may not exist.
std::string FindShellFolder(ShellFolder folder, const ShellSystem& system);
