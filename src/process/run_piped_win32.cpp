// Running a console command with its standard handles on pipes, polling it while the
// caller's windows stay alive.
#include <windows.h>

#include "process/process_win32.h"
#include "util/pump_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

constexpr size_t LongestCommandLine = 32766;
constexpr DWORD ReadChunk = 30000;
constexpr int StartFailureCode = 21;
constexpr uint32_t AbortCode = 255;

struct TPipe {
  UniqueHandle read;
  UniqueHandle write;
};

// Both ends inheritable, then the parent's own end made private so the child cannot hold the
// pipe open against us.
bool MakePipe(TPipe& pipe, bool parentReads) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  if (!CreatePipe(pipe.read.put(), pipe.write.put(), &sa, 0)) return false;
  HANDLE parentEnd = parentReads ? pipe.read.get() : pipe.write.get();
  return SetHandleInformation(parentEnd, HANDLE_FLAG_INHERIT, 0) != 0;
}

std::string CommandLineOf(const std::string& command, const std::string& params) {
  std::string line = command;
  if (line.find(' ') != std::string::npos && line.find('"') == std::string::npos) {
    line = "\"" + Trim(line) + "\"";
  }
  return params.empty() ? line : line + " " + params;
}

struct TRun {
  PipedCallback callback;
  void* userData;
  bool abort = false;
  TPipedResult& result;
};

// Appends what the pipe holds (at most one chunk); true when more was waiting than was read.
bool ReadPipe(HANDLE pipe, std::string& out, TRun& run) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
    return false;
  }
  std::string chunk(available < ReadChunk ? available : ReadChunk, '\0');
  DWORD read = 0;
  if (!ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) return false;
  chunk.resize(read);
  if (!chunk.empty()) OemToCharBuffA(chunk.data(), chunk.data(), static_cast<DWORD>(chunk.size()));
  out += chunk;
  if (run.callback && !chunk.empty()) run.callback(run.userData, chunk, run.abort);
  return available > read;
}

void ReportStartFailure(const std::string& line, TRun& run) {
  run.result.exitCode = StartFailureCode;
  run.result.stdErr = line.size() > LongestCommandLine
                          ? std::string("Command line is too long")
                          : LastErrorText() + " --- " + line.substr(0, 256);
  bool ignored = false;
  if (run.callback) run.callback(run.userData, run.result.stdErr + "\r\n", ignored);
}

// Polls the child until it has ended and both pipes are drained; ends it on an abort request
// from the callback or when limitMs (0: none) has passed.
void Poll(HANDLE process, HANDLE outPipe, HANDLE errPipe, uint32_t limitMs, TRun& run) {
  DWORD slice = run.callback ? 1 : 100;
  int64_t deadline = MsClock() + limitMs;
  bool active = true;
  bool moreWaiting = false;
  while (active || moreWaiting) {
    if (!run.result.stdOut.empty() && slice > 10) slice -= 10;
    WaitForSingleObject(process, slice);
    PumpPending();  // a slow child must not freeze the caller's windows
    moreWaiting = ReadPipe(outPipe, run.result.stdOut, run);
    moreWaiting = ReadPipe(errPipe, run.result.stdErr, run) || moreWaiting;
    if (run.abort || (limitMs > 0 && MsClock() >= deadline)) {
      TerminateProcess(process, AbortCode);
      WaitForSingleObject(process, 1000);
      run.result.stopped = true;
      run.abort = false;  // ended once; the pipes are still drained
      limitMs = 0;
    }
    // Asked of the handle, not the exit code: a child may well exit with code 259.
    active = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    DWORD code = 0;
    if (!active && GetExitCodeProcess(process, &code)) run.result.exitCode = code;
  }
}

}  // namespace

bool RunPipedWithin(const std::string& command, const std::string& params, int show,
                    uint32_t limitMs, PipedCallback callback, void* userData, uint32_t finalWaitMs,
                    TPipedResult& result) {
  result = TPipedResult{};
  // Small numbers are no callback, as older callers passed them.
  if (reinterpret_cast<uintptr_t>(callback) <= 0xFFFF) callback = nullptr;
  TRun run{callback, userData, false, result};
  std::string line = CommandLineOf(command, params);
  TPipe in, out, err;
  if (!MakePipe(in, false) || !MakePipe(out, true) || !MakePipe(err, true)) {
    ReportStartFailure(line, run);
    return false;
  }
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(show);
  si.hStdInput = in.read.get();
  si.hStdOutput = out.write.get();
  si.hStdError = err.write.get();
  PROCESS_INFORMATION pi{};
  std::string writable = line;
  if (line.size() > LongestCommandLine ||
      !CreateProcessA(nullptr, writable.data(), nullptr, nullptr, TRUE, IDLE_PRIORITY_CLASS,
                      nullptr, nullptr, &si, &pi)) {
    ReportStartFailure(line, run);
    return false;
  }
  UniqueHandle process(pi.hProcess);
  UniqueHandle thread(pi.hThread);
  // Only the child writes to these now; our copies would keep the pipes open forever.
  out.write.reset();
  err.write.reset();
  in.read.reset();
  // Nobody here feeds the child: it reads end-of-file at once instead of waiting forever.
  in.write.reset();
  Poll(process.get(), out.read.get(), err.read.get(), limitMs, run);
  if (finalWaitMs > 0) WaitYield(0, finalWaitMs);
  ReadPipe(out.read.get(), result.stdOut, run);
  ReadPipe(err.read.get(), result.stdErr, run);
  return result.exitCode == 0;
}

bool RunPiped(const std::string& command, const std::string& params, int show,
              PipedCallback callback, void* userData, uint32_t finalWaitMs, TPipedResult& result) {
  return RunPipedWithin(command, params, show, 0, callback, userData, finalWaitMs, result);
}
