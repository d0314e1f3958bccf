/*
 * Binds each WinINet call at run time. The first wrapper call loads the library into module, and
 * Resolve stores each entry point in entries once found. A missing library or entry point leaves
 * its slot null, so the wrapper returns false, null or empty text, and the lookup is tried again
 * on the next call.
 */
#include "inet/wininet_binding_win32.h"

#include <cstring>

#include "util/system_win32.h"

namespace {

HMODULE module = nullptr;

// Cached entry points, cleared when the library is freed.
struct Entries {
  FARPROC getConnectedState = nullptr;
  FARPROC open = nullptr;
  FARPROC openUrl = nullptr;
  FARPROC queryInfo = nullptr;
  FARPROC read = nullptr;
  FARPROC close = nullptr;
  FARPROC setOption = nullptr;
  FARPROC lastResponseInfo = nullptr;
  FARPROC crackUrl = nullptr;
  FARPROC connect = nullptr;
  FARPROC openRequest = nullptr;
  FARPROC sendRequest = nullptr;
} entries;

// A failed load leaves module null, so each later call tries the load again.
HMODULE WinInetModule() {
  if (!module) module = LoadSystemLibrary("WinINet.dll");
  return module;
}

// A null result from GetProcAddress is not remembered, so the name is looked up again next time. A
// null slot casts to a null Fn, which every wrapper tests before calling.
template <typename Fn>
Fn Resolve(FARPROC& slot, const char* name) {
  if (!slot) {
    HMODULE m = WinInetModule();
    if (m) slot = GetProcAddress(m, name);
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(slot));
}

using GetConnectedStateFn = BOOL(WINAPI*)(LPDWORD, DWORD);
using OpenFn = HINTERNET(WINAPI*)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
using OpenUrlFn = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
using QueryInfoFn = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, LPDWORD, LPDWORD);
using ReadFn = BOOL(WINAPI*)(HINTERNET, LPVOID, DWORD, LPDWORD);
using CloseFn = BOOL(WINAPI*)(HINTERNET);
using SetOptionFn = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);
using LastResponseInfoFn = BOOL(WINAPI*)(LPDWORD, LPSTR, LPDWORD);
using CrackUrlFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPURL_COMPONENTSA);
using ConnectFn = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD,
                                     DWORD_PTR);
using OpenRequestFn = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD,
                                         DWORD_PTR);
using SendRequestFn = BOOL(WINAPI*)(HINTERNET, LPCSTR, DWORD, LPVOID, DWORD);

}  // namespace

bool InetGetConnectedState(DWORD* flags) {
  auto fn = Resolve<GetConnectedStateFn>(entries.getConnectedState, "InternetGetConnectedState");
  return fn && fn(flags, 0);
}

HINTERNET InetOpen(const char* agent) {
  auto fn = Resolve<OpenFn>(entries.open, "InternetOpenA");
  return fn ? fn(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) : nullptr;
}

HINTERNET InetOpenUrl(HINTERNET internet, const std::string& url, DWORD flags,
                      const char* headers) {
  auto fn = Resolve<OpenUrlFn>(entries.openUrl, "InternetOpenUrlA");
  // A header length of -1 lets WinINet measure the NUL-terminated headers itself; with no headers
  // the length is 0.
  return fn ? fn(internet, url.c_str(), headers, headers ? DWORD(-1) : 0, flags, 0) : nullptr;
}

bool InetQueryInfo(HINTERNET request, DWORD info, void* buffer, DWORD* length) {
  auto fn = Resolve<QueryInfoFn>(entries.queryInfo, "HttpQueryInfoA");
  return fn && fn(request, info, buffer, length, nullptr);
}

// Zeroes *read first, so a caller that ignores the result still sees no bytes when the entry point
// is missing.
bool InetRead(HINTERNET request, void* buffer, DWORD size, DWORD* read) {
  *read = 0;
  auto fn = Resolve<ReadFn>(entries.read, "InternetReadFile");
  return fn && fn(request, buffer, size, read);
}

void InetCloseHandle(HINTERNET handle) {
  auto fn = Resolve<CloseFn>(entries.close, "InternetCloseHandle");
  if (fn && handle) fn(handle);
}

bool InetSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD length) {
  auto fn = Resolve<SetOptionFn>(entries.setOption, "InternetSetOptionA");
  return fn && fn(handle, option, buffer, length);
}

std::string InetLastResponseInfo() {
  auto fn = Resolve<LastResponseInfoFn>(entries.lastResponseInfo, "InternetGetLastResponseInfoA");
  if (!fn) return "";
  DWORD error = 0;
  // The zeroed buffer and strnlen stop the text at 1024 bytes even without a terminator. A failed
  // call, such as one whose text does not fit, yields empty text.
  char buffer[1024] = {};
  DWORD length = sizeof(buffer);
  if (!fn(&error, buffer, &length)) return "";
  return std::string(buffer, strnlen(buffer, sizeof(buffer)));
}

bool InetCrackUrl(const std::string& url, URL_COMPONENTSA* parts) {
  auto fn = Resolve<CrackUrlFn>(entries.crackUrl, "InternetCrackUrlA");
  // A URL length of 0 tells WinINet the URL is NUL-terminated.
  return fn && fn(url.c_str(), 0, 0, parts);
}

HINTERNET InetConnect(HINTERNET internet, const std::string& host, INTERNET_PORT port) {
  auto fn = Resolve<ConnectFn>(entries.connect, "InternetConnectA");
  return fn ? fn(internet, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0)
            : nullptr;
}

HINTERNET InetOpenRequest(HINTERNET connection, const char* verb, const std::string& object,
                          DWORD flags) {
  auto fn = Resolve<OpenRequestFn>(entries.openRequest, "HttpOpenRequestA");
  return fn ? fn(connection, verb, object.c_str(), nullptr, nullptr, nullptr, flags, 0) : nullptr;
}

bool InetSendRequest(HINTERNET request) {
  auto fn = Resolve<SendRequestFn>(entries.sendRequest, "HttpSendRequestA");
  return fn && fn(request, nullptr, 0, nullptr, 0);
}

HMODULE InetModule() { return module; }

void InetFreeLibrary() {
  if (module) FreeLibrary(module);
  module = nullptr;
  // Clearing the slots after the free means no pointer into the unloaded module is called again;
  // the next wrapper call reloads the library and rebinds.
  entries = Entries{};
}
