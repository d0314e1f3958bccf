/*
 * Checks the system helpers against what the running system itself reports: version strings of
 * kernel32.dll, the OS version the test host presents, the program and system folders, library
 * loading limited to the system folder, error texts, centering in the work area, lead-byte tables
 * and the autoplay-cancel message. Most tests compare a helper's result with a direct Win32 call,
 * so they check agreement rather than fixed values. The exception is the Windows 7 identity the
 * host is expected to present.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>

#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util_viewer.h"

namespace {

// regex_match fails if anything precedes or follows the pattern, so the whole string must fit.
bool Matches(const std::string& text, const char* pattern) {
  return std::regex_match(text, std::regex(pattern));
}

TEST(Versions, ExeVersionOfASystemLibrary) {
  std::string kernel = SystemDir(true) + "kernel32.dll";
  std::string full = GetExeVersion(kernel);
  EXPECT_TRUE(Matches(full, R"(\d+\.\d+\.\d+\.\d+)")) << full;
  // The 3, 2 form must give two fields of at least three digits each, and its first field must
  // have the same value as the full form's first field.
  std::string shortForm = GetExeVersion(kernel, 3, 2);
  EXPECT_TRUE(Matches(shortForm, R"(\d{3,}\.\d{3,})")) << shortForm;
  EXPECT_EQ(StrToInt64Def(shortForm.substr(0, shortForm.find('.')), -1),
            StrToInt64Def(full.substr(0, full.find('.')), -2));

  std::string product = GetProductVersion(kernel);
  EXPECT_TRUE(Matches(product, R"([0-9.]+)")) << product;
}

// A missing file yields an empty string plus a report that names both the method and the path.
TEST(Versions, FailuresAreEmptyAndReported) {
  TestViewer viewer;
  std::string missing = TempDir(true) + "ondrix_no_such_file.exe";
  EXPECT_EQ(GetExeVersion(missing), "");
  EXPECT_NE(viewer.Text().find(" [ Method = Utils.GetExeVersion() ] "), std::string::npos)
      << viewer.Text();
  EXPECT_NE(viewer.Text().find(missing), std::string::npos);
  viewer.Clear();
  EXPECT_EQ(GetProductVersion(missing), "");
  EXPECT_NE(viewer.Text().find(" [ Method = Utils.GetProductVersion() ] "), std::string::npos)
      << viewer.Text();
}

// The host reports version 6.1. On 64-bit Windows the name gains .64 and the code doubles from
// 1024 to 2048.
TEST(Versions, SystemUnderWineIsWindows7) {
  const OSVERSIONINFOEXA& info = OsVersionInfo();
  ASSERT_EQ(info.dwMajorVersion, 6u);
  ASSERT_EQ(info.dwMinorVersion, 1u);
  EXPECT_TRUE(IsWinNT());
  EXPECT_FALSE(IsWinXP());
  EXPECT_FALSE(IsNT62OrLater());
  OsNameResult os = OsName();
  EXPECT_EQ(os.Version, "6.1");
  EXPECT_EQ(os.Build, info.dwBuildNumber);
  if (Is64BitWindows()) {
    EXPECT_EQ(os.Name, "7.64");
    EXPECT_EQ(os.Code, 2048u);
  } else {
    EXPECT_EQ(os.Name, "7");
    EXPECT_EQ(os.Code, 1024u);
  }
  EXPECT_EQ(&OsVersionInfo(), &info);  // computed once
}

TEST(Paths, ProgramAndSystemFolders) {
  std::string exe = ExeFile();
  EXPECT_TRUE(EndsWithText(exe, "\\ondrix_win32_tests.exe")) << exe;
  // With true, both the folder and the extension are dropped.
  EXPECT_EQ(ExeFile(true), "ondrix_win32_tests");
  EXPECT_EQ(ExeDir(true) + "ondrix_win32_tests.exe", exe);
  // The two forms differ only by the trailing backslash.
  EXPECT_EQ(ExeDir(false) + "\\", ExeDir(true));
  // Each of these folders, asked for with false, has no trailing backslash.
  for (const std::string& dir : {WindowsDir(false), SystemDir(false), TempDir(false)}) {
    EXPECT_TRUE(DirectoryExists(dir)) << dir;
    EXPECT_NE(dir.back(), '\\') << dir;
  }
  EXPECT_EQ(TempDir(true).back(), '\\');
  EXPECT_TRUE(FileExists(SystemDir(true) + "kernel32.dll"));
}

TEST(System, LoadSystemLibraryIgnoresTheProgramFolder) {
  // The module must come from the system folder itself.
  HMODULE version = LoadSystemLibrary("version.dll");
  ASSERT_NE(version, nullptr);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(version, path, MAX_PATH);
  EXPECT_TRUE(SameText(ExtractFileDir(path), SystemDir(false))) << path;
  FreeLibrary(version);

  // A library planted beside the program, under a name the system folder lacks.
  std::string planted = ExeDir(true) + "ondrix_planted.dll";
  ASSERT_TRUE(CopyFileA((SystemDir(true) + "version.dll").c_str(), planted.c_str(), FALSE));
  // This confirms that the ordinary search finds the copy in the program folder, so the null
  // result below comes from LoadSystemLibrary itself.
  HMODULE bare = LoadLibraryA("ondrix_planted.dll");
  EXPECT_NE(bare, nullptr) << "the bare name must find the planted copy, else this proves nothing";
  if (bare) FreeLibrary(bare);
  EXPECT_EQ(LoadSystemLibrary("ondrix_planted.dll"), nullptr);
  DeleteFileA(planted.c_str());

  // Empty names and names with any path part, drive prefix or slash are refused rather than
  // resolved.
  for (const char* name : {"", "..\\system32\\version.dll", "C:version.dll", "/version.dll"}) {
    EXPECT_EQ(LoadSystemLibrary(name), nullptr) << name;
  }
  EXPECT_EQ(LoadSystemLibrary(nullptr), nullptr);
}

TEST(System, LastErrorText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  std::string known = LastErrorText();
  EXPECT_FALSE(known.empty());
  EXPECT_EQ(known, Trim(known));
  EXPECT_EQ(known.find("Error Reading"), std::string::npos);
  // For this code the expected text is the fallback string.
  SetLastError(0x2FFFFF17);
  EXPECT_EQ(LastErrorText(), "Error Reading \"SysUtils.SysErrorMessage(GetLastError)\"");
}

// The reason is the error standing when the text is asked for, whatever the subject (a long one
// is built on the heap after the reason is read).
TEST(System, FailureTextNamesTheSubjectAndTheReason) {
  SetLastError(ERROR_ACCESS_DENIED);
  const std::string denied = LastErrorText();
  SetLastError(ERROR_FILE_NOT_FOUND);
  const std::string missing = LastErrorText();
  ASSERT_NE(denied, missing);
  // Over 4000 characters long; the reason must still match the last error set for its case.
  const std::string longPath = "C:\\dir\\" + std::string(4000, 'x') + ".exe";
  struct Case {
    DWORD error;
    const std::string* reason;
    const char* lead;
    std::string subject;
  } cases[] = {
      {ERROR_ACCESS_DENIED, &denied, "Unable to write file: ", "C:\\a b\\setup.exe"},
      {ERROR_FILE_NOT_FOUND, &missing, " No base written as ", longPath},
      {ERROR_FILE_NOT_FOUND, &missing, "Unable to open file: ", ""},
  };
  for (const Case& c : cases) {
    // Set just before the call, because the expected reason is the last error standing at that
    // moment.
    SetLastError(c.error);
    EXPECT_EQ(FailureText(c.lead, c.subject),
              std::string(c.lead) + c.subject + " (" + *c.reason + ")");
  }
}

TEST(System, CenterInWorkArea) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  // The margins on the two sides may differ by one pixel when the leftover space is odd.
  const int widths[] = {0, 101, 400, 5000};
  for (int w : widths) {
    POINT p = CenterInWorkArea(w, w / 2 + 1);
    int h = w / 2 + 1;
    EXPECT_LE(std::abs((p.x - area.left) - (area.right - (p.x + w))), 1) << w;
    EXPECT_LE(std::abs((p.y - area.top) - (area.bottom - (p.y + h))), 1) << w;
  }
  // The window is 11 pixels wider than the area, so (area width - w) / 2 is -11 / 2, which is -5.
  // The window therefore starts five pixels left of the area.
  POINT big = CenterInWorkArea(area.right - area.left + 11, 0);
  EXPECT_EQ(big.x, area.left - 5);  // halves truncate toward zero
}

// The built-in tables that native tests use are the system's own for the double-byte code
// pages; a single-byte one has no lead bytes.
TEST(System, LeadBytesMatchTheSystemsCodePages) {
  // Four double-byte code pages and one single-byte one; all 256 byte flags must agree for each.
  for (unsigned codePage : {932u, 936u, 949u, 950u, 1252u}) {
    const TLeadBytes system = SystemLeadBytes(codePage);
    const TLeadBytes table = LeadBytesForCodePage(codePage);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(system.lead[b], table.lead[b]) << codePage << " " << b;
  }
  // A flag set here keeps two all-empty tables from passing.
  EXPECT_TRUE(SystemLeadBytes(932).lead[0x83]);
}

TEST(System, CancelAutoPlayMessage) {
  // When enabled, the message is the registered QueryCancelAutoPlay one; when disabled, it is 0.
  SetCancelAutoPlay(true);
  EXPECT_NE(CancelAutoPlayMessage(), 0u);
  EXPECT_EQ(CancelAutoPlayMessage(), RegisterWindowMessageA("QueryCancelAutoPlay"));
  SetCancelAutoPlay(false);
  EXPECT_EQ(CancelAutoPlayMessage(), 0u);
}

}  // namespace
