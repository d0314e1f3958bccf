// Test-mode settings: which registry location is read, with and without elevation.
#include "agent/test_mode_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "util/text.h"

namespace {

// Checks which registry location EvaluateTestMode takes its TestMode, TestModeDate and TestModeURL
// values from, using one scratch key under both HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Machine
// values count with and without elevation and win over user values. User values count only without
// elevation. Test mode also needs the stored date to match the day passed in. The elevation check
// can be replaced and restored, and a failed token query counts as elevated.
const char* const ScratchKey = "Software\\OndrixTests\\TestMode";

// REG_SZ sizes include the terminating null, hence size() + 1.
void WriteValues(HKEY root, const std::string& mode, const std::string& date,
                 const std::string& url) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, ScratchKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "TestMode", 0, REG_SZ, reinterpret_cast<const BYTE*>(mode.c_str()),
                 static_cast<DWORD>(mode.size() + 1));
  RegSetValueExA(key, "TestModeDate", 0, REG_SZ, reinterpret_cast<const BYTE*>(date.c_str()),
                 static_cast<DWORD>(date.size() + 1));
  RegSetValueExA(key, "TestModeURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                 static_cast<DWORD>(url.size() + 1));
  RegCloseKey(key);
}

class TestModeRegistryTest : public ::testing::Test {
protected:
  // Clearing in SetUp too removes keys an interrupted earlier run left, so each test starts with
  // neither present.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, ScratchKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ScratchKey);
  }
  const std::string today = DateText(NowDate());
};

TEST_F(TestModeRegistryTest, UserValuesOnlyWithoutElevation) {
  WriteValues(HKEY_CURRENT_USER, "1", today, "C:\\user-tests");
  std::string url;
  EXPECT_TRUE(EvaluateTestMode(ScratchKey, false, today, url));
  EXPECT_EQ(url, "C:\\user-tests");
  // With elevation the same user values are ignored, and url is emptied rather than kept.
  EXPECT_FALSE(EvaluateTestMode(ScratchKey, true, today, url));
  EXPECT_EQ(url, "");
}

TEST_F(TestModeRegistryTest, MachineValuesAlwaysAndWithTheOneDayRule) {
  WriteValues(HKEY_LOCAL_MACHINE, "1", today, "\\\\server\\tests");
  WriteValues(HKEY_CURRENT_USER, "1", today, "C:\\user-tests");
  std::string url;
  EXPECT_TRUE(EvaluateTestMode(ScratchKey, true, today, url));
  EXPECT_EQ(url, "\\\\server\\tests");
  EXPECT_TRUE(EvaluateTestMode(ScratchKey, false, today, url));
  EXPECT_EQ(url, "\\\\server\\tests");
  // A day other than the stored date turns test mode off even for machine values.
  EXPECT_FALSE(EvaluateTestMode(ScratchKey, true, "01-JAN-2020", url));
}

TEST_F(TestModeRegistryTest, MissingKeyLeavesTestModeOff) {
  std::string url = "left over";
  EXPECT_FALSE(EvaluateTestMode(ScratchKey, false, today, url));
  EXPECT_EQ(url, "");
}

// A failed token query must not let the user's own test-mode keys count.
TEST(ElevationCheck, FailedTokenQueryCountsAsElevated) {
  EXPECT_TRUE(ProcessCountsAsElevated(nullptr));
}

TEST(ElevationCheck, CanBeReplacedAndRestored) {
  const bool real = IsElevated();
  SetElevationCheck([] { return true; });
  EXPECT_TRUE(IsElevated());
  SetElevationCheck([] { return false; });
  EXPECT_FALSE(IsElevated());
  SetElevationCheck(nullptr);
  EXPECT_EQ(IsElevated(), real);
}

}  // namespace
