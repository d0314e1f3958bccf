#pragma once
// Tool Help and the process-status interface, bound at run time by name (neither exists on
// every system this program runs on). Null entries mean the interface is missing.
#include <windows.h>

#include <tlhelp32.h>

struct TProcessApi {
  HANDLE(WINAPI* snapshot)(DWORD flags, DWORD pid) = nullptr;
  BOOL(WINAPI* firstProcess)(HANDLE snapshot, PROCESSENTRY32* entry) = nullptr;
  BOOL(WINAPI* nextProcess)(HANDLE snapshot, PROCESSENTRY32* entry) = nullptr;
  BOOL(WINAPI* enumProcesses)(DWORD* pids, DWORD bytes, DWORD* bytesNeeded) = nullptr;
  BOOL(WINAPI* enumModules)(HANDLE process, HMODULE* modules, DWORD bytes,
                            DWORD* bytesNeeded) = nullptr;
  DWORD(WINAPI* moduleFileName)(HANDLE process, HMODULE module, LPSTR name, DWORD size) = nullptr;
  DWORD(WINAPI* moduleBaseName)(HANDLE process, HMODULE module, LPSTR name, DWORD size) = nullptr;
  // Vista and later: the image path with limited query rights, also of 64-bit processes,
  // whose modules a 32-bit program cannot walk.
  BOOL(WINAPI* fullImageName)(HANDLE process, DWORD flags, LPSTR name, DWORD* size) = nullptr;

  bool HasToolhelp() const { return snapshot && firstProcess && nextProcess; }
  bool HasPsapi() const { return enumProcesses && enumModules && moduleFileName && moduleBaseName; }
};

// Bound on first use and kept for the life of the process.
const TProcessApi& ProcessApi();
