#pragma once
// Finding the process that runs a program file, its main window, asking it to close, ending
// it, waiting for its end, and running a console command with captured output. Programs are
// known only by the path or file name of their executable; comparisons trim blanks and
// ignore letter case.
#include <windows.h>

#include <cstdint>
#include <string>

bool IsProcessRunning(const std::string& path);
// Returns once the program no longer runs or after timeoutMs (0 = 1000), dispatching messages.
void WaitProcessEnd(const std::string& path, uint32_t timeoutMs);
// With fullPathOnly, a process matches only through its full image path (or its short form).
HWND FindMainWindow(const std::string& path, bool fullPathOnly);
bool PostProcessMessage(const std::string& path, bool fullPathOnly, UINT message, WPARAM wParam,
                        LPARAM lParam);
bool CloseProcessWindow(const std::string& path, bool fullPathOnly, uint32_t waitMs);
bool QuitProcessWindow(const std::string& path, bool fullPathOnly);
bool KillProcess(const std::string& path, bool fullPathOnly);
// Delimited list of process names (full paths with fullPath), as name=pid items with withPid.
std::string ProcessList(bool fullPath, bool withPid);

// Receives each piece of output as it arrives; setting abort ends the child.
using PipedCallback = void (*)(void* userData, const std::string& chunk, bool& abort);
struct TPipedResult {
  std::string stdOut;
  std::string stdErr;
  uint32_t exitCode = 0;
  bool stopped = false;  // ended by us (time limit or abort): the output may be cut short
};
// Runs the command with its standard handles on pipes; true when it ended with exit code 0.
// A start failure gives exit code 21 and the reason in stdErr.
bool RunPiped(const std::string& command, const std::string& params, int show,
              PipedCallback callback, void* userData, uint32_t finalWaitMs, TPipedResult& result);
// RunPiped for tools that may hang: a child still running after limitMs (0: no limit) is
// ended with exit code 255.
bool RunPipedWithin(const std::string& command, const std::string& params, int show,
                    uint32_t limitMs, PipedCallback callback, void* userData, uint32_t finalWaitMs,
                    TPipedResult& result);

// Returns once no top-level window of the class (and title; empty matches any) exists,
// dispatching messages and sleeping 100 ms between looks.
void WaitWhileWindow(const std::string& className, const std::string& title);
