// Self-removal of the agent copy and the relaunched CD copy.
#include "stub/delete_myself_win32.h"

#include <windows.h>

#include <string>

#include "stub/delete_script.h"
#include "util/start_hidden_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"

namespace {

std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(buffer, n) : path;
}

}  // namespace

void DeleteMySelf(bool removeFolder, bool shortNames) {
  std::string batch = DeleteScriptName(TempDir(true), GetCurrentProcessId());
  std::string exe = ExeFile();
  std::string folder = ExeDir(false);
  std::string quote = "\"";
  ConsoleLine("[ExeName]  [" + exe + "]");
  if (shortNames) {
    // The batch file must exist for its short name to be known.
    WriteFileData(batch, "ABC\r\n", 0, false);
    batch = ShortPath(batch);
    exe = ShortPath(exe);
    folder = ShortPath(folder);
    DeleteFileA(batch.c_str());
    quote.clear();
  }
  SetCurrentDirectoryA(TempDir(false).c_str());
  if (!WriteFileData(batch, DeleteScript(exe, folder, batch, removeFolder, quote), 0, false))
    return;
  // The command interpreter runs the script, named with its full path so that no program
  // beside the running file can stand in for it.
  StartHidden("\"" + SystemDir(true) + "cmd.exe\" /c \"" + batch + "\"");
}
