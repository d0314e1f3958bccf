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

// Where the loader's default search is the system folder alone, a full path is loaded as it
// is; elsewhere (no SetDefaultDllDirectories) a library's dependencies must be looked for beside
// it, in the system folder, and not beside the setup first.
TEST(LibraryPreload, DependenciesAreLookedForBesideTheSystemLibrary) {
  EXPECT_EQ(SystemLibraryLoadFlags(true), 0u);
  EXPECT_EQ(SystemLibraryLoadFlags(false), DWORD(LOAD_WITH_ALTERED_SEARCH_PATH));
  // The flags load a library by its full path from the system folder either way.
  for (bool systemOnly : {true, false}) {
    std::string path = SystemDir(true) + "psapi.dll";
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, SystemLibraryLoadFlags(systemOnly));
    ASSERT_NE(module, nullptr) << systemOnly;
    FreeLibrary(module);
  }
}

}  // namespace
