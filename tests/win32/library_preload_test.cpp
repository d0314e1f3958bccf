// The stub's library preload: the libraries come from the system folder and stay loaded.
#include "stub/library_preload_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "util/system_win32.h"
#include "util/text.h"

namespace {

TEST(LibraryPreload, LoadsFromTheSystemFolderAndKeepsThem) {
  PreloadSystemLibraries();
  for (const char* name : {"shell32.dll", "USP10.dll", "RICHED32.DLL"}) {
    SCOPED_TRACE(name);
    HMODULE module = GetModuleHandleA(name);
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(module, path, MAX_PATH), 0u);
    EXPECT_TRUE(SameText(ExtractFileDir(path), SystemDir(false))) << path;
  }
  // A second preload takes the same modules again and never fails on a missing one.
  HMODULE before = GetModuleHandleA("USP10.dll");
  PreloadSystemLibraries();
  EXPECT_EQ(GetModuleHandleA("USP10.dll"), before);
}

}  // namespace
