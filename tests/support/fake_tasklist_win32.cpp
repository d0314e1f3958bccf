// A console tool for the piped-run tests, and a stand-in for the system's tasklist.exe where
// that prints nothing: writes a tasklist-style CSV of the running processes to its standard
// output ("/" switches such as "/FO csv" are accepted and ignored).
#include <windows.h>

#include <tlhelp32.h>

#include <string>

#include "support_win32.h"

namespace {

void Write(DWORD which, const std::string& text) {
  DWORD written = 0;
  HANDLE handle = GetStdHandle(which);
  if (handle && handle != INVALID_HANDLE_VALUE && !text.empty()) {
    WriteFile(handle, text.data(), (DWORD)text.size(), &written, nullptr);
  }
}

std::string ProcessCsv() {
  std::string csv = "\r\n\"Image Name\",\"PID\",\"Session Name\",\"Session#\",\"Mem Usage\"\r\n";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return csv;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    csv += "\"" + std::string(entry.szExeFile) + "\",\"" + std::to_string(entry.th32ProcessID) +
           "\",\"Console\",\"1\",\"1,024 K\"\r\n";
  }
  CloseHandle(snapshot);
  return csv;
}

// Options also come from the environment, for callers that fix the command line (the
// tasklist strategy always passes "/FO csv").
long long EnvInt(const char* name, long long fallback) {
  char value[64] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::strtoll(value, nullptr, 10) : fallback;
}

// Copies standard input to standard output until end of file.
void EchoInput() {
  char buffer[512];
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
         read > 0) {
    Write(STD_OUTPUT_HANDLE, std::string(buffer, read));
  }
  Write(STD_OUTPUT_HANDLE, "eof");
}

// Each run appends its command line to the file named by ONDRIX_TASKLIST_LOG, so that a
// scenario can tell the stand-in was what ran.
void LogRun() {
  char log[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableA("ONDRIX_TASKLIST_LOG", log, sizeof log);
  if (n == 0 || n >= sizeof log) return;
  support::AppendToFile(log, "run=" + support::Escape(GetCommandLineA()) + "\r\n");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  LogRun();
  Sleep((DWORD)args.Int("--hang-ms", EnvInt("ONDRIX_TASKLIST_HANG_MS", 0)));
  const long long stallMs = EnvInt("ONDRIX_TASKLIST_STALL_MS", 0);
  if (args.Has("--stdout")) Write(STD_OUTPUT_HANDLE, support::Unescape(args.Value("--stdout")));
  else if (stallMs > 0) {
    // Prints the header and the first line only, then stalls: a list cut short by a time limit.
    const std::string csv = ProcessCsv();
    size_t cut = csv.find("\r\n", csv.find("PID"));
    cut = csv.find("\r\n", cut + 2);
    Write(STD_OUTPUT_HANDLE, csv.substr(0, cut == std::string::npos ? csv.size() : cut + 2));
    Sleep((DWORD)stallMs);
    if (cut != std::string::npos) Write(STD_OUTPUT_HANDLE, csv.substr(cut + 2));
  } else if (!args.Has("--empty") && !EnvInt("ONDRIX_TASKLIST_EMPTY", 0)) {
    Write(STD_OUTPUT_HANDLE, ProcessCsv());
  }
  Write(STD_ERROR_HANDLE, support::Unescape(args.Value("--stderr")));
  long long repeat = args.Int("--bulk", 0);  // bytes of filler, for output beyond one read
  if (repeat > 0) Write(STD_OUTPUT_HANDLE, std::string((size_t)repeat, 'x'));
  if (args.Has("--read-stdin")) EchoInput();
  Sleep((DWORD)args.Int("--linger-ms", 0));
  return (int)args.Int("--exit", 0);
}
