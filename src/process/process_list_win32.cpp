/*
 * Lists running processes as names or full paths, optionally with identifiers, for ProcessList's
 * joined text. When IsWinXP holds, every identifier the process-status interface lists is named.
 * Otherwise only processes owning a top-level window are listed, named from their image path or a
 * Tool Help snapshot, each name once.
 */
#include "process/process_list_win32.h"

#include <windows.h>

#include "process/process_image_win32.h"
#include "util/sorted_map.h"
#include "util/sub.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

std::string NameOfPid(uint32_t pid, bool fullPath) {
  // Identifier 0 is named outright because it has no image to read.
  if (pid == 0) return "System Idle Process";
  std::string path = ImagePathOfPid(pid);
  return fullPath ? path : ExtractFileName(path);
}

std::vector<TListedProcess> EnumeratedProcesses(bool fullPath) {
  std::vector<TListedProcess> list;
  for (uint32_t pid : ProcessIds()) {
    std::string name = NameOfPid(pid, fullPath);
    if (!name.empty()) list.push_back({name, pid});
  }
  return list;
}

struct TWindowWalk {
  bool fullPath = false;
  TSortedMap<uint32_t, std::string> snapshotNames;
  TSortedMap<uint32_t, std::string> names;  // per process, looked up once
  std::vector<TListedProcess> list;
};

// An empty name is cached too, so a process that cannot be named is not looked up again for its
// next window.
const std::string& NameFor(TWindowWalk& walk, uint32_t pid) {
  if (const std::string* known = walk.names.Find(pid)) return *known;
  std::string name;
  if (walk.fullPath) {
    name = ImagePathOfPid(pid);
  } else if (const std::string* exe = walk.snapshotNames.Find(pid)) {
    name = ExtractFileName(*exe);
  }
  return walk.names.Set(pid, name);
}

BOOL CALLBACK OnTopWindow(HWND window, LPARAM context) {
  TWindowWalk& walk = *reinterpret_cast<TWindowWalk*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  const std::string& name = NameFor(walk, pid);
  if (name.empty()) return TRUE;
  // Names are compared trimmed and ignoring case, so a program with two processes is listed once,
  // with the first identifier met.
  for (const TListedProcess& listed : walk.list) {
    if (SameText(Trim(listed.name), Trim(name))) return TRUE;
  }
  walk.list.push_back({name, static_cast<uint32_t>(pid)});
  return TRUE;
}

std::vector<TListedProcess> WindowProcesses(bool fullPath) {
  TWindowWalk walk;
  walk.fullPath = fullPath;
  if (!fullPath) {
    for (const TSnapshotEntry& entry : ProcessSnapshot()) walk.snapshotNames.Set(entry.pid, entry.exe);
  }
  EnumWindows(OnTopWindow, reinterpret_cast<LPARAM>(&walk));
  return walk.list;
}

}  // namespace

std::vector<TListedProcess> ListedProcesses(bool fullPath) {
  return IsWinXP() ? EnumeratedProcesses(fullPath) : WindowProcesses(fullPath);
}

std::string ProcessList(bool fullPath, bool withPid) {
  std::vector<std::string> items;
  for (const TListedProcess& listed : ListedProcesses(fullPath)) {
    items.push_back(withPid ? listed.name + "=" + IntToStr(listed.pid) : listed.name);
  }
  // An empty list gives "|" instead of going through SUB::FromArray.
  return items.empty() ? "|" : SUB::FromArray(items);
}
