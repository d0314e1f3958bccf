// A library planted beside a program under a system library's name ("version.dll",
// "comctl32.dll"). When it is loaded it leaves a file named after itself with ".loaded"
// appended, and when one of its functions is called, one with ".called": a test sees that the
// program took it, and whether it used it. It exports the functions a program may import from
// those two libraries by name, each one failing, so a program that imports them still starts.
// Wine's own user32 imports the wide version functions: they fail without a mark, since only
// the program's own (ANSI) calls count.
#include <windows.h>

namespace {

HMODULE self;

void Mark(const char* suffix) {
  char path[MAX_PATH + 16] = "";
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  lstrcatA(path, suffix);
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    Mark(".loaded");
  }
  return TRUE;
}

extern "C" __declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR, LPDWORD) {
  Mark(".called");
  return 0;
}

extern "C" __declspec(dllexport) BOOL WINAPI GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) {
  Mark(".called");
  return FALSE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerQueryValueA(LPCVOID, LPCSTR, LPVOID*, PUINT) {
  Mark(".called");
  return FALSE;
}

extern "C" __declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD) {
  return 0;
}

extern "C" __declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD, LPVOID) {
  return FALSE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
  return FALSE;
}

extern "C" __declspec(dllexport) void WINAPI InitCommonControls() { Mark(".called"); }

extern "C" __declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) {
  Mark(".called");
  return FALSE;
}
