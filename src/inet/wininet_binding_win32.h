#pragma once
// WinINet, bound at run time: "WinINet.dll" is loaded from the system folder on first use and
// kept until FreeWinINet; each entry point is looked up by name on its first call and cached.
// A missing library or entry point gives a failure result (false, null), never a crash. The
// option and response-text functions are bound the same way, so that the program's import
// table names only the core system DLLs.
#include <windows.h>
#include <wininet.h>

#include <string>

bool InetGetConnectedState(DWORD* flags);
HINTERNET InetOpen(const char* agent);  // preconfigured proxy, no bypass list, no flags
HINTERNET InetOpenUrl(HINTERNET internet, const std::string& url, DWORD flags,
                      const char* headers = nullptr);
bool InetQueryInfo(HINTERNET request, DWORD info, void* buffer, DWORD* length);
bool InetRead(HINTERNET request, void* buffer, DWORD size, DWORD* read);
void InetCloseHandle(HINTERNET handle);
bool InetSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD length);
std::string InetLastResponseInfo();
HMODULE InetModule();  // the loaded library, or null (its message table names WinINet errors)
void InetFreeLibrary();
