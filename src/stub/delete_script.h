#pragma once
// The batch script that removes the running file once its process has ended. The program may
// run elevated while its temporary folder is one every user can write, so nothing in the script
// is found by name: it runs in a folder made new for it alone, the programs it calls are named
// by their full system path, and the interpreter starts in the system folder.
#include <cstdint>
#include <string>

// A file that can never be deleted (read-only, or held by another program) must not keep the
// hidden script alive for ever: it gives up after this many attempts, about a second apart.
constexpr int DeleteAttempts = 60;

// The script's own file name inside its folder.
constexpr const char* DeleteScriptFileName = "_DEL_ME_.BAT";

// Base of the script's folder in the temporary folder (tempDir ends with a backslash); the
// folder itself gets a random suffix (FreshFolderName), so that nobody can prepare it.
std::string DeleteScriptFolderBase(const std::string& tempDir, uint32_t processId);

// What the script names, each path as it is to be written (already in the interpreter's code
// page). SystemDir ends with a backslash.
struct TDeleteScriptPaths {
  std::string Exe;           // the file to remove
  std::string Folder;        // its folder, removed as well when asked
  std::string Script;        // the script itself
  std::string ScriptFolder;  // the folder made for the script, removed last
  std::string SystemDir;     // where the pause program (ping.exe) is taken from
};

// Lines end with CR LF: a change into the system folder, a counter, a jump over the pause, the pause (one "ping" of the local
// host by its full path, as there is no sleep command everywhere), ":START", "DEL" of the file,
// "IF exist" of it going back to the pause while attempts remain, "RD" of the folder only when
// removeFolder is set, and one last line that deletes the script and removes its folder (one
// line, since the interpreter reads no further once its script is gone). quote is the text put
// around each path (a double quote, or nothing for short names).
std::string DeleteScript(const TDeleteScriptPaths& paths, bool removeFolder,
                         const std::string& quote, int attempts = DeleteAttempts);

// The interpreter's command line (in the program's own code page), to be started in the
// script's own folder: cmd.exe from the system folder, without the AutoRun commands of the
// registry (/d), with delayed expansion off, running the script by its name relative to that
// folder. The script's path never stands on the command line, where a "%" in it has no escape
// (and the interpreter would read "%PATH%" as a variable); the script's first line moves the
// interpreter into the system folder, out of the folder it removes last.
std::string DeleteScriptCommand(const std::string& systemDir);
