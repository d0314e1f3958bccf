#include "stub/workspace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WorkspaceNames, AlternativeAndProbeFolders) {
  EXPECT_EQ(AlternativeWorkspaceName("D:\\TEMP", "12345"), "D:\\TEMP_12345");
  EXPECT_EQ(AlternativeWorkspaceName("D:\\TEMP\\TEMP", "100000"), "D:\\TEMP\\TEMP_100000");
  // "D:\TEMP" itself only while it does not exist and only on the first try.
  EXPECT_EQ(ProbeFolderName("D:\\", false, 0, "11111"), "D:\\TEMP");
  EXPECT_EQ(ProbeFolderName("D:\\", false, 1, "11111"), "D:\\TEMP\\TEMP11111");
  EXPECT_EQ(ProbeFolderName("D:\\", true, 0, "22222"), "D:\\TEMP\\TEMP22222");
}

}  // namespace
