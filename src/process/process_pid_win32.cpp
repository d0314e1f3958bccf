/*
 * Finds the id of the process running a given program, each function using a different
 * enumeration: tasklist's CSV output, process ids with their first module, a Tool Help snapshot,
 * or ListedProcesses. Each first turns the path into a wanted program with WantedProgram and
 * returns 0 at once when that comes back empty. Candidates are then compared with PathMatches.
 * Only the tasklist search falls back to another one, the module walk. The scan order differs:
 * tasklist takes the first match, while the module and list searches scan from the end and the
 * snapshot keeps the last match.
 */
#include "process/process_pid_win32.h"

#include <windows.h>

#include "process/process_image_win32.h"
#include "process/process_list_win32.h"
#include "process/process_win32.h"
#include "process/tasklist_csv.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

// Milliseconds given to tasklist before RunPipedWithin ends it and the result counts as stopped.
constexpr uint32_t TasklistLimitMs = 15000;

// A set flag gives TNameRule::Off whatever the caller asks for; a clear flag gives the caller's
// rule.
TNameRule NameRule(bool nameOff, TNameRule whenOn) { return nameOff ? TNameRule::Off : whenOn; }

}  // namespace

uint32_t PidByTasklist(const std::string& path, bool fullPathOnly, const std::string& tasklistExe,
                       uint32_t limitMs) {
  // Built with rule Off even without fullPathOnly, because tasklist itself is already filtered by
  // file name below.
  TWantedPath wanted = WantedProgram(path, TNameRule::Off);
  if (wanted.path.empty()) return 0;
  TPipedResult piped;
  // Hidden run with no callback and a final wait of 1 ms; the CSV collects in piped.stdOut.
  RunPipedWithin(tasklistExe, "/FO csv", SW_HIDE, limitMs, nullptr, nullptr, 1, piped);
  // Only a list that tasklist finished itself is complete: one cut short at the time limit
  // (or a failed run) may well lack the program, so the module walk answers instead.
  if (piped.stopped || piped.exitCode != 0 || Trim(piped.stdOut).empty())
    return PidByModules(path, fullPathOnly);
  // Only lines whose image name equals the wanted file name come back, in output order. With
  // fullPathOnly a same-named program in another folder fails PathMatches, and the next line is
  // tried.
  for (uint32_t pid : PidsFromTasklist(piped.stdOut, ExtractFileName(wanted.path))) {
    if (!fullPathOnly || PathMatches(wanted, CandidateOfPid(pid))) return pid;
  }
  return 0;
}

uint32_t PidByTasklist(const std::string& path, bool fullPathOnly) {
  std::string system = SystemDir(true);
  // Without a system folder there is no tasklist to run, so the module walk answers directly.
  if (system.empty()) return PidByModules(path, fullPathOnly);
  return PidByTasklist(path, fullPathOnly, system + "tasklist.exe", TasklistLimitMs);
}

uint32_t PidByModules(const std::string& path, bool nameOff) {
  TWantedPath wanted = WantedProgram(path, NameRule(nameOff, TNameRule::WantedAsGiven));
  if (wanted.path.empty()) return 0;
  std::vector<uint32_t> pids = ProcessIds();
  // Reverse iteration: the last enumerated matching process wins.
  for (auto it = pids.rbegin(); it != pids.rend(); ++it) {
    if (PathMatches(wanted, CandidateOfPid(*it))) return *it;
  }
  return 0;
}

uint32_t PidByToolhelp(const std::string& path, bool nameOff) {
  TWantedPath wanted = WantedProgram(path, NameRule(nameOff, TNameRule::WantedAsGiven));
  if (wanted.path.empty()) return 0;
  uint32_t found = 0;
  for (const TSnapshotEntry& entry : ProcessSnapshot()) {
    // NT snapshots give bare file names; a full-path match needs the image path itself.
    bool hasFolder = entry.exe.find_first_of("\\/:") != std::string::npos;
    // With nameOff, a bare snapshot name is replaced by the image path looked up by pid. Otherwise
    // the snapshot's own text is compared.
    std::string exe = hasFolder || !nameOff ? entry.exe : ImagePathOfPid(entry.pid);
    bool exeHasFolder = exe.find_first_of("\\/:") != std::string::npos;
    // Only a path with a folder gets a short 8.3 form; a bare name is paired with an empty one.
    // found is overwritten on every match, so the last one in snapshot order is returned.
    if (PathMatches(wanted, {exe, exeHasFolder ? ShortPathOf(exe) : ""})) found = entry.pid;
  }
  return found;
}

uint32_t PidByList(const std::string& path, bool fullPath) {
  TWantedPath wanted = WantedProgram(path, NameRule(fullPath, TNameRule::FileNames));
  if (wanted.path.empty()) return 0;
  std::vector<TListedProcess> listed = ListedProcesses(fullPath);
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
    // Short forms are only computed when names are full image paths.
    TCandidatePath candidate{it->name, fullPath ? ShortPathOf(it->name) : ""};
    if (PathMatches(wanted, candidate)) return it->pid;
  }
  return 0;
}
