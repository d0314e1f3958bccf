// Test-mode settings from the registry.
#include "agent/test_mode_win32.h"

#include <windows.h>

#include "agent/agent_state.h"
#include "agent/schedule.h"
#include "util/settings_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

const char* const TestModeKey = "Software\\Melkorin\\Ondrix\\AutoUpdate";

namespace {

bool RealElevationCheck() { return ProcessCountsAsElevated(GetCurrentProcess()); }

ElevationCheck& Check() {
  // The static is set on first use and outlives each call, so a check installed by
  // SetElevationCheck stays in force until it is replaced.
  static ElevationCheck check = RealElevationCheck;
  return check;
}

TTestModeValues ReadValues(const std::string& root, const std::string& subKey) {
  std::string path = root + "\\" + subKey;
  // The defaults apply when a value is absent: TestMode reads as "0", and the date and URL read as
  // empty.
  return {RegReadString(path, "TestMode", "0"), RegReadString(path, "TestModeDate", ""),
          RegReadString(path, "TestModeURL", "")};
}

}  // namespace

// Fails closed: when the token cannot be asked, the agent may be elevated, and then the
// per-user test-mode keys, which any program of the user can write, must not count.
bool ProcessCountsAsElevated(HANDLE process) {
  UniqueHandle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // The size has to be passed, but it is not used afterwards.
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size))
    return true;
  return elevation.TokenIsElevated != 0;
}

void SetElevationCheck(ElevationCheck check) { Check() = check ? check : RealElevationCheck; }

bool IsElevated() { return Check()(); }

bool EvaluateTestMode(const std::string& subKey, bool elevated, const std::string& todayText,
                      std::string& url) {
  TTestModeValues machine = ReadValues("HKEY_LOCAL_MACHINE", subKey);
  TTestModeValues user;
  // When elevated, the per-user key is never read, and DecideTestMode gets default-constructed
  // user values.
  if (!elevated) user = ReadValues("HKEY_CURRENT_USER", subKey);
  TTestModeDecision decision = DecideTestMode(machine, user, elevated, todayText);
  // The URL is written whatever the decision, including when test mode is off.
  url = decision.url;
  return decision.on;
}

bool CheckTestMode(bool force) {
  TAgentState& state = AgentState();
  // When no reread is due, the result of the last evaluation, kept in state.testMode, is returned
  // unchanged.
  if (TakeTestModeReread(force, GetTickCount(), state.lastTestModeTick)) {
    // Elevation and today's date are taken afresh on each reread.
    state.testMode = EvaluateTestMode(TestModeKey, IsElevated(), DateText(NowDate()),
                                      state.testModeUrl);
  }
  return state.testMode;
}
