// Starting a program for the signed-in user: never with our own rights when they are elevated.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "token_rights_scope.h"
#include "util/files_win32.h"
#include "util/run_program_win32.h"
#include "util/system_win32.h"

namespace {

TEST(StartAsSignedInUser, OwnRightsOnlyWhenTheyAreNoMoreThanTheUsers) {
  const std::string cmd = SystemDir(true) + "cmd.exe";
  struct Case {
    const char* what;
    TTokenRights rights;
    TStartedAs fallback;  // what happens when the shell's token cannot be had
  };
  const Case cases[] = {
      {"unelevated", TokenRightsScope::Unelevated(), TStartedAs::OwnRights},
      {"elevated", TokenRightsScope::Elevated(), TStartedAs::Refused},
      {"SYSTEM", {false, true, true}, TStartedAs::Refused},
  };
  for (const Case& c : cases) {
    TokenRightsScope scope(c.rights);
    const std::string mark = TempDir(true) + "ondrix_started_as.txt";
    DeleteFileA(mark.c_str());
    const TStartedAs started =
        StartAsSignedInUser(cmd, QuotedCommandLine(cmd, "/c echo x>\"" + mark + "\""), SW_HIDE);
    if (started == TStartedAs::SignedInUser) continue;  // a shell gave its token: nothing to show
    EXPECT_EQ(started, c.fallback) << c.what;
    const bool ran = [&] {
      for (int i = 0; i < 40 && !FileExists(mark); ++i) Sleep(50);
      return FileExists(mark);
    }();
    EXPECT_EQ(ran, c.fallback == TStartedAs::OwnRights) << c.what;
    DeleteFileA(mark.c_str());
  }
}

}  // namespace
