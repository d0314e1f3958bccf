// Process-wide state of the run.
#include "stub/process_state_win32.h"

#include <memory>

#include "package/package_reader.h"

namespace {

struct ProcessState {
  std::unique_ptr<TGFileInfo> package;
  bool isAgent = false;
  std::string className;
  int exitCode = 0;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

}  // namespace

const TGFileInfo& ProgramPackage() {
  static const TGFileInfo empty;
  return State().package ? *State().package : empty;
}

void OpenProgramPackage(const std::string& path) {
  State().package = std::make_unique<TGFileInfo>(path);
}

void FreeProgramPackage() { State().package.reset(); }

bool IsAgentProgram() { return State().isAgent; }
void SetIsAgentProgram(bool isAgent) { State().isAgent = isAgent; }
const std::string& StubClassName() { return State().className; }
void SetStubClassName(const std::string& name) { State().className = name; }
int ProcessExitCode() { return State().exitCode; }
void SetProcessExitCode(int code) { State().exitCode = code; }
