// Self-removal of the agent copy and the relaunched CD copy.
#include "stub/delete_myself_win32.h"

#include <windows.h>

#include <string>

#include "stub/delete_script.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/safe_folder.h"
#include "util/safe_folder_win32.h"
#include "util/start_hidden_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(buffer, n) : path;
}

// The text in the OEM code page, which the command interpreter reads its scripts in; false when
// a character has no exact OEM form (no look-alike is taken: it would name another file).
bool ToOem(const std::string& ansi, std::string& oem) {
  oem.clear();
  if (ansi.empty()) return true;
  const std::wstring wide = AnsiToWide(ansi);
  const int count = int(wide.size());
  if (count <= 0) return false;
  BOOL lossy = FALSE;
  int size = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), count, nullptr, 0,
                                 nullptr, &lossy);
  if (size <= 0 || lossy) return false;
  oem.assign(size_t(size), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), count, oem.data(), size,
                      nullptr, &lossy);
  return !lossy;
}

// A path as the script must spell it: in OEM, or, where it has a character OEM lacks, by its
// short name, which holds none where the volume keeps short names.
std::string ScriptPath(const std::string& path, bool shortNames) {
  std::string oem;
  if (!shortNames && ToOem(path, oem)) return oem;
  if (ToOem(ShortPath(path), oem)) return oem;
  ConsolePidLine(" DeleteMySelf: no OEM form of " + path);
  return oem;
}

// The script's own folder, made new and held like every folder of ours, under a name nobody can
// prepare, so that nobody else can change the script the interpreter re-reads while it runs.
// The hold ends with this process; the folder's rights keep it ours after that.
std::string MakeScriptFolder(HeldFolder& held) {
  const std::string base = DeleteScriptFolderBase(TempDir(true), GetCurrentProcessId());
  return CreateFreshFolder([&] { return FreshFolderName(base, RandomWord()); },
                           [&](const std::string& name) { return held.Create(name); });
}

}  // namespace

void DeleteMySelf(bool removeFolder, bool shortNames) {
  const std::string exe = ExeFile();
  ConsoleLine("[ExeName]  [" + exe + "]");
  HeldFolder held;
  const std::string scriptFolder = MakeScriptFolder(held);
  if (scriptFolder.empty()) {
    ConsolePidLine(" DeleteMySelf: no folder for the script (" + LastErrorText() + ")");
    return;
  }
  const std::string script = scriptFolder + "\\" + DeleteScriptFileName;
  const std::string systemDir = SystemDir(true);
  // Created new before its short name is asked for: only an existing file has one.
  UniqueFileHandle file = CreateNewFile(script, GENERIC_WRITE, FILE_SHARE_READ);
  bool ok = bool(file);
  if (ok) {
    TDeleteScriptPaths paths{ScriptPath(exe, shortNames), ScriptPath(ExeDir(false), shortNames),
                             ScriptPath(script, shortNames), ScriptPath(scriptFolder, shortNames),
                             ScriptPath(SystemDir(false), shortNames) + "\\"};
    const std::string text = DeleteScript(paths, removeFolder, shortNames ? "" : "\"");
    ok = WriteAll(file.get(), text.data(), text.size());
    file.reset();
  }
  // The interpreter starts in the system folder, so that nothing it looks for by name is found
  // in a folder somebody else may write.
  // The interpreter starts in the script's folder, made new for it alone, and leaves it for the
  // system folder with the script's first line (DeleteScriptCommand).
  if (!ok || !StartHidden(DeleteScriptCommand(systemDir), scriptFolder)) {
    ConsolePidLine(FailureText(" DeleteMySelf: cannot start ", script));
    held.Remove(true);
  }
}
