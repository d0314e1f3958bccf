// Holds a file open without delete sharing, as another user's program (or a virus scanner)
// would, so that nobody can delete it or the folder it is in; the e2e tests plant it in folders.
//   file_holder.exe --file=PATH --ready=PATH --until=PATH [--timeout-ms=60000] [--read]
//                   [--share=N]
// Opens (creating when missing) --file, writes --ready once it holds it, and keeps it open
// until --until exists or the time is up. Exit code 0 when it held the file, 1 otherwise.
// --read opens an existing file for reading only (a program can still be started from it);
// --share gives the sharing flags (default 1: others may read, not write or delete; 0: nobody
// may even read it).
#include <windows.h>

#include "support_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  const bool read = args.Has("--read");
  HANDLE file = CreateFileA(args.Value("--file").c_str(),
                            read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                            DWORD(args.Int("--share", FILE_SHARE_READ)), nullptr,
                            read ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  support::WriteBytes(args.Value("--ready"), "held\n", false);
  const std::string until = args.Value("--until");
  const long long timeoutMs = args.Int("--timeout-ms", 60000);
  const DWORD start = GetTickCount();
  while (!support::FileExists(until) && (long long)(GetTickCount() - start) < timeoutMs)
    Sleep(20);
  CloseHandle(file);
  return 0;
}
