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
// The parts of a URL, pointing into `url` (set the wanted lengths to 1 and pointers to null).
bool InetCrackUrl(const std::string& url, URL_COMPONENTSA* parts);
// A request of any verb goes through a connection to the host; these three make one.
HINTERNET InetConnect(HINTERNET internet, const std::string& host, INTERNET_PORT port);
HINTERNET InetOpenRequest(HINTERNET connection, const char* verb, const std::string& object,
                          DWORD flags);
bool InetSendRequest(HINTERNET request);  // no extra headers, no body
HMODULE InetModule();  // the loaded library, or null (its message table names WinINet errors)
void InetFreeLibrary();
