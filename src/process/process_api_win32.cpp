/*
 * Binds the Tool Help and process-status entries by name once and keeps them in one static
 * TProcessApi. A missing library or export leaves its pointer null.
 */
#include "process/process_api_win32.h"

#include "util/system_win32.h"

namespace {

template <typename Fn>
void Bind(HMODULE module, const char* name, Fn& slot) {
  // A library that failed to load leaves the slot null.
  if (module) slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TProcessApi BindProcessApi() {
  TProcessApi api;
  // Loaded once and never freed: the entries stay valid for the whole run.
  HMODULE kernel = LoadSystemLibrary("kernel32.dll");
  Bind(kernel, "CreateToolhelp32Snapshot", api.snapshot);
  Bind(kernel, "Process32First", api.firstProcess);
  Bind(kernel, "Process32Next", api.nextProcess);
  // Bound apart from the psapi entries, so it can be present when they are not.
  Bind(kernel, "QueryFullProcessImageNameA", api.fullImageName);
  HMODULE psapi = LoadSystemLibrary("psapi.dll");
  Bind(psapi, "EnumProcesses", api.enumProcesses);
  Bind(psapi, "EnumProcessModules", api.enumModules);
  Bind(psapi, "GetModuleFileNameExA", api.moduleFileName);
  Bind(psapi, "GetModuleBaseNameA", api.moduleBaseName);
  return api;
}

}  // namespace

const TProcessApi& ProcessApi() {
  static const TProcessApi api = BindProcessApi();
  return api;
}
