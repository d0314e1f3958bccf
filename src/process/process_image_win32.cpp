/*
 * Lists processes and finds their image paths through the bound TProcessApi, and builds the wanted
 * and candidate paths that PathMatches compares. An image path comes from
 * QueryFullProcessImageNameA when bound, else from the first module through psapi. Any failure, or
 * a path that may have been cut, gives empty text, which never matches.
 */
#include "process/process_image_win32.h"

#include "process/process_api_win32.h"
#include "util/unique_any_win32.h"

namespace {

// A module path that fills this buffer may have been cut short: it is not trusted.
constexpr DWORD PathChars = 1024;
// Far beyond any real process count; stops a growing buffer on a misbehaving system.
constexpr DWORD MaxPidBytes = 1024 * 1024;

std::string FullImageName(uint32_t pid) {
  const TProcessApi& api = ProcessApi();
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return "";
  char buffer[PathChars] = {};
  DWORD size = PathChars;
  // size goes in as the buffer's room and comes back as the number of characters written; 1023 or
  // more is taken as possibly cut.
  if (!api.fullImageName(process.get(), 0, buffer, &size) || size >= PathChars - 1) return "";
  return std::string(buffer, size);
}

std::string FirstModulePath(uint32_t pid) {
  const TProcessApi& api = ProcessApi();
  if (!api.HasPsapi()) return "";
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) return "";
  HMODULE module = nullptr;
  DWORD needed = 0;
  // Room for one handle is enough, because the first module listed is the executable.
  if (!api.enumModules(process.get(), &module, sizeof module, &needed) || !module) return "";
  char buffer[PathChars] = {};
  DWORD n = api.moduleFileName(process.get(), module, buffer, PathChars);
  return n == 0 || n >= PathChars - 1 ? "" : std::string(buffer, n);
}

}  // namespace

std::vector<TSnapshotEntry> ProcessSnapshot() {
  std::vector<TSnapshotEntry> entries;
  const TProcessApi& api = ProcessApi();
  if (!api.HasToolhelp()) return entries;
  UniqueFileHandle snapshot(api.snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return entries;
  PROCESSENTRY32 entry{};
  // Process32First needs dwSize set to the structure's size.
  entry.dwSize = sizeof entry;
  for (BOOL ok = api.firstProcess(snapshot.get(), &entry); ok;
       ok = api.nextProcess(snapshot.get(), &entry)) {
    entry.szExeFile[sizeof entry.szExeFile - 1] = 0;
    entries.push_back({static_cast<uint32_t>(entry.th32ProcessID), entry.szExeFile});
  }
  return entries;
}

std::vector<uint32_t> ProcessIds() {
  const TProcessApi& api = ProcessApi();
  if (!api.HasPsapi()) return {};
  static_assert(sizeof(DWORD) == sizeof(uint32_t));
  std::vector<uint32_t> pids;
  // The buffer grows by 1024 bytes (256 identifiers) until the system fills less than all of it,
  // since a full buffer may hold a cut list.
  for (DWORD bytes = 1024; bytes <= MaxPidBytes; bytes += 1024) {
    pids.assign(bytes / sizeof(DWORD), 0);
    DWORD returned = 0;
    if (!api.enumProcesses(reinterpret_cast<DWORD*>(pids.data()), bytes, &returned)) return {};
    // For example, with 1024 bytes and 100 processes, 400 bytes come back and 100 identifiers are
    // kept.
    if (returned < bytes) {
      pids.resize(returned / sizeof(DWORD));
      return pids;
    }
  }
  return {};
}

std::string ShortPathOf(const std::string& path) {
  if (path.empty()) return "";
  char buffer[PathChars] = {};
  DWORD n = GetShortPathNameA(path.c_str(), buffer, PathChars);
  // When the buffer is too small, n is the size needed, so n >= PathChars means no answer.
  return n == 0 || n >= PathChars ? "" : std::string(buffer, n);
}

std::string ImagePathOfPid(uint32_t pid) {
  if (pid == 0) return "";
  std::string path = ProcessApi().fullImageName ? FullImageName(pid) : "";
  // The module walk is tried when the newer call is unbound or failed.
  return path.empty() ? FirstModulePath(pid) : path;
}

TCandidatePath CandidateOfPid(uint32_t pid) {
  std::string path = ImagePathOfPid(pid);
  return {path, ShortPathOf(path)};
}

TWantedPath WantedProgram(const std::string& path, TNameRule rule) {
  std::string clean = CleanProgramPath(path);
  return {clean, ShortPathOf(clean), rule};
}
