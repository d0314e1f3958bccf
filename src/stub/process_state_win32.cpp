// Process-wide state of the run.
#include "stub/process_state_win32.h"

namespace {

struct ProcessState {
  bool isAgent = false;
  std::string className;
  int exitCode = 0;
};

// A function-local static, made on first use. Every accessor below therefore reads and writes this
// one state, and exitCode stays 0 until something sets it.
ProcessState& State() {
  static ProcessState state;
  return state;
}

}  // namespace

bool IsAgentProgram() { return State().isAgent; }
void SetIsAgentProgram(bool isAgent) { State().isAgent = isAgent; }
const std::string& StubClassName() { return State().className; }
void SetStubClassName(const std::string& name) { State().className = name; }
int ProcessExitCode() { return State().exitCode; }
void SetProcessExitCode(int code) { State().exitCode = code; }
