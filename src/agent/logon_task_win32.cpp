// The logon task through the Task Scheduler 2.0 interfaces. The COM libraries are bound at run
// time from the system folder, like the stub's other libraries beyond its few static imports.
#include "agent/logon_task_win32.h"

#include <windows.h>
#include <taskschd.h>

#include "agent/logon_task.h"
#include "util/folder_security_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

// The interface and class identifiers as MinGW's taskschd.h declares them, defined here so
// that no import library is linked for them.
constexpr GUID ClsidTaskScheduler = {
    0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};
constexpr GUID IidTaskService = {
    0x2faba4c7, 0x4da9, 0x4013, {0x96, 0x97, 0x20, 0xcc, 0x3f, 0xd4, 0x0f, 0x85}};

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);
using SysFreeStringFn = void(WINAPI*)(BSTR);

HMODULE Ole32() {
  static HMODULE module = LoadSystemLibrary("ole32.dll");
  return module;
}

HMODULE OleAut32() {
  static HMODULE module = LoadSystemLibrary("oleaut32.dll");
  return module;
}

template <typename T>
void ReleaseCom(T* object) {
  object->Release();
}
template <typename T>
using UniqueCom = unique_any<T*, ReleaseCom<T>>;

// The scheduler's root folder, connected to this machine as the running user. step names
// what failed.
HRESULT OpenRootFolder(UniqueCom<ITaskFolder>& folder, const char*& step) {
  static const auto create = LibraryProc<CoCreateInstanceFn>(Ole32(), "CoCreateInstance");
  step = "CoCreateInstance(TaskScheduler)";
  UniqueCom<ITaskService> service;
  HRESULT hr = create ? create(ClsidTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IidTaskService,
                               reinterpret_cast<void**>(service.put()))
                      : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  if (FAILED(hr)) return hr;
  VARIANT none{};  // VT_EMPTY: this machine, the running user
  step = "ITaskService::Connect";
  hr = service.get()->Connect(none, none, none, none);
  if (FAILED(hr)) return hr;
  UniqueBstr root = AnsiToBstr("\\");
  step = "ITaskService::GetFolder";
  return root ? service.get()->GetFolder(root.get(), folder.put()) : E_OUTOFMEMORY;
}

// The Administrators group's name as the scheduler resolves accounts: "BUILTIN\Administrators"
// in the system's language. The identifier itself when the name cannot be looked up.
std::string AdministratorsAccount() {
  const TSidBytes sid = PartySid(TRightsParty::Administrators);
  char name[256], domain[256];
  DWORD nameSize = sizeof name, domainSize = sizeof domain;
  SID_NAME_USE use;
  if (sid.empty() ||
      !LookupAccountSidA(nullptr, PSID(sid.data()), name, &nameSize, domain, &domainSize, &use))
    return AdministratorsSid;
  return std::string(domain) + "\\" + name;
}

// Registers the definition under the name, or removes the task of that name when there is no
// definition: both need the scheduler's root folder and the name.
HRESULT ChangeTaskInRoot(const std::string& taskName, const std::string* xml, const char*& step) {
  UniqueCom<ITaskFolder> folder;
  HRESULT hr = OpenRootFolder(folder, step);
  if (FAILED(hr)) return hr;
  step = "SysAllocStringLen";
  UniqueBstr name = AnsiToBstr(taskName);
  if (!name) return E_OUTOFMEMORY;
  if (!xml) {
    step = "ITaskFolder::DeleteTask";
    hr = folder.get()->DeleteTask(name.get(), 0);
    bool absent = hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
                  hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    return absent ? S_OK : hr;
  }
  UniqueBstr definition = AnsiToBstr(*xml), group = AnsiToBstr(AdministratorsAccount());
  if (!definition || !group) return E_OUTOFMEMORY;
  VARIANT user{}, none{};
  user.vt = VT_BSTR;
  user.bstrVal = group.get();  // still owned by group
  UniqueCom<IRegisteredTask> task;
  step = "ITaskFolder::RegisterTask";
  return folder.get()->RegisterTask(name.get(), definition.get(), TASK_CREATE_OR_UPDATE, user,
                                    none, TASK_LOGON_GROUP, none, task.put());
}

// COM on this thread around the change, which releases every object it made before COM ends.
// The thread is the GUI thread: a single-threaded apartment. One that is initialised already
// in another apartment will do as well, as the scheduler runs out of process.
std::string ChangeTask(const std::string& taskName, const std::string* xml) {
  static const auto init = LibraryProc<CoInitializeExFn>(Ole32(), "CoInitializeEx");
  static const auto uninit = LibraryProc<CoUninitializeFn>(Ole32(), "CoUninitialize");
  const char* step = "CoInitializeEx";
  HRESULT com = init && uninit ? init(nullptr, COINIT_APARTMENTTHREADED)
                               : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  HRESULT hr = com;
  if (SUCCEEDED(com) || com == RPC_E_CHANGED_MODE) hr = ChangeTaskInRoot(taskName, xml, step);
  if (SUCCEEDED(com)) uninit();
  return SUCCEEDED(hr) ? "" : std::string(step) + " failed: 0x" + HexText(uint32_t(hr), 8);
}

}  // namespace

void FreeBstr(BSTR text) {
  static const auto fn = LibraryProc<SysFreeStringFn>(OleAut32(), "SysFreeString");
  if (fn) fn(text);
}

UniqueBstr AnsiToBstr(const std::string& ansi) {
  static const auto alloc = LibraryProc<SysAllocStringLenFn>(OleAut32(), "SysAllocStringLen");
  // Empty text converts to nothing (0, as a failure does): an empty BSTR.
  const std::wstring wide = AnsiToWide(ansi);
  if (!alloc || (wide.empty() && !ansi.empty())) return UniqueBstr();
  return UniqueBstr(alloc(wide.data(), UINT(wide.size())));
}

std::string RegisterLogonTask(const std::string& taskName, const std::string& xml) {
  return ChangeTask(taskName, &xml);
}

std::string UnregisterLogonTask(const std::string& taskName) { return ChangeTask(taskName, nullptr); }
