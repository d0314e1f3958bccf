// The workspace of a run: made new, held, removed, and made new again for the next update.
#include "stub/workspace_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "stub/workspace.h"
#include "util/files_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/unique_any_win32.h"

namespace {

TEST(Workspace, EachUseAfterARemovalGetsAFolderOfItsOwn) {
  const std::string usual = WorkspaceName(TempDir(true), FileDosDateTime(ExeFile()));
  const std::string first = WorkspaceDir();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(WorkspaceDir(), first);  // the same folder for the whole run
  EXPECT_TRUE(IsOwnWorkspace(first));
  EXPECT_FALSE(IsOwnWorkspace(first + "x"));
  ASSERT_TRUE(WriteFileData(first + "\\stale.txt", "x", 0, false));
  // A file of the first use that somebody holds open keeps that folder from going.
  UniqueFileHandle holder(CreateFileA((first + "\\stale.txt").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  DeleteWorkspace();
  EXPECT_TRUE(FileExists(first + "\\stale.txt"));
  EXPECT_FALSE(IsOwnWorkspace(first));
  // The next use never takes the folder that could not be emptied.
  const std::string second = WorkspaceDir();
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(second.rfind(usual + "_", 0), 0u) << second;
  EXPECT_FALSE(FileExists(second + "\\stale.txt"));
  DeleteWorkspace();
  EXPECT_FALSE(DirectoryExists(second));
  holder.reset();
  // Once the leftover can go, the usual name is ours again, new and empty.
  const std::string third = WorkspaceDir();
  EXPECT_EQ(third, usual);
  EXPECT_FALSE(FileExists(third + "\\stale.txt"));
  DeleteWorkspace();
  EXPECT_FALSE(DirectoryExists(usual));
}

}  // namespace
