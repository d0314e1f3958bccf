// Starting a program, or a browser for a link, with the signed-in user's rights rather than
// the elevated agent's.
#include <windows.h>

#include <string>

#include "util/run_program_win32.h"
#include "util/system_win32.h"
#include "util/token_rights_win32.h"
#include "util/unique_any_win32.h"

namespace {

using CreateWithTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID, LPCWSTR,
                                        LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// A primary token of the desktop shell's process: the signed-in user at normal rights.
UniqueHandle ShellUserToken() {
  HWND shell = GetShellWindow();
  DWORD pid = 0;
  if (!shell || !GetWindowThreadProcessId(shell, &pid) || pid == 0) return UniqueHandle();
  constexpr DWORD QueryLimited = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION (Vista and later)
  UniqueHandle process(OpenProcess(QueryLimited, FALSE, pid));
  if (!process) process.reset(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
  UniqueHandle token;
  if (!process || !OpenProcessToken(process.get(), TOKEN_DUPLICATE, token.put()))
    return UniqueHandle();
  UniqueHandle primary;
  const DWORD access = TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY |
                       TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID;
  if (!DuplicateTokenEx(token.get(), access, nullptr, SecurityImpersonation, TokenPrimary,
                        primary.put()))
    return UniqueHandle();
  return primary;
}

bool StartWithShellToken(const std::string& applicationPath, const std::string& commandLine,
                         int show) {
  auto create = LibraryProc<CreateWithTokenFn>(LoadSystemLibrary("advapi32.dll"),
                                              "CreateProcessWithTokenW");
  if (!create) return false;
  UniqueHandle token = ShellUserToken();
  if (!token) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = WORD(show);
  PROCESS_INFORMATION info{};
  std::wstring app = AnsiToWide(applicationPath);
  std::wstring line = AnsiToWide(commandLine);  // the call may write into its command line
  if (app.empty() || !create(token.get(), 0, app.c_str(), line.data(), 0, nullptr, nullptr,
                             &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

}  // namespace

TStartedAs StartAsSignedInUser(const std::string& applicationPath, const std::string& commandLine,
                               int show) {
  if (StartWithShellToken(applicationPath, commandLine, show)) return TStartedAs::SignedInUser;
  if (OwnRightsExceedUser()) return TStartedAs::Refused;
  return RunProgram(applicationPath, commandLine, show) ? TStartedAs::OwnRights
                                                        : TStartedAs::NotStarted;
}

TStartedAs OpenLinkAsSignedInUser(const std::string& link) {
  const std::string rundll = SystemDir(true) + "rundll32.exe";
  if (SystemDir(true).size() > 1 &&
      StartWithShellToken(rundll, QuotedCommandLine(rundll, "url.dll,FileProtocolHandler " + link),
                          SW_SHOWNORMAL))
    return TStartedAs::SignedInUser;
  // Elevated, the shell would also find handlers the user registered under their own
  // Software\Classes, and run them with our rights.
  if (OwnRightsExceedUser()) return TStartedAs::Refused;
  return ShellOpen(link, "", SW_SHOWNORMAL) ? TStartedAs::OwnRights : TStartedAs::NotStarted;
}
