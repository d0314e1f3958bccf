/*
 * Exercises the INI and registry helpers against real system state. IniTest rewrites a temp INI
 * file with a fixed [Main] section before each test and deletes it afterwards, so every test
 * starts from the same bytes. The write tests then check that a rewrite either replaces the whole
 * file or leaves it exactly as it was. RegistryTest recreates a key under the current user holding
 * one value of each kind and removes the tree afterwards. The remaining tests check root-name
 * parsing, and check the user and computer names against the system's own calls.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "util/files_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util_viewer.h"

namespace {

class IniTest : public ::testing::Test {
protected:
  void SetUp() override {
    // TempDir(true) ends with a backslash, so the file name is appended directly.
    file_ = TempDir(true) + "ondrix_util_test.ini";
    // Removed first so that nothing left from an earlier run affects the fresh contents.
    DeleteFileA(file_.c_str());
    // Text has leading and trailing spaces, Bad has trailing non-digits, and Empty has nothing
    // after its equals sign; the cases below rely on each of these.
    ASSERT_TRUE(WriteFileData(file_,
                              "[Main]\r\nEmpty=\r\nText=  some text  \r\nNum=42\r\nNeg=-7\r\n"
                              "Bad=12x\r\nBig=9007199254740993\r\n",
                              0, false));
  }
  void TearDown() override { DeleteFileA(file_.c_str()); }
  std::string file_;
};

TEST_F(IniTest, ReadIniString) {
  struct Case {
    std::string section, key, def, expected;
  };
  // Section and key match regardless of case, and values come back trimmed. An empty value, or an
  // empty section or key name, gives the default.
  const Case cases[] = {
      {"Main", "Text", "d", "some text"},
      {"main", "TEXT", "d", "some text"},
      {"Main", "Empty", "d", "d"},  // an existing empty value yields the default
      {"Main", "Missing", "d", "d"},
      {"Other", "Text", "d", "d"},
      {"", "Text", "d", "d"},
      {"Main", "", "d", "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniString(file_, c.section, c.key, c.def), c.expected) << c.key;
  }
}

TEST_F(IniTest, ReadIniInt64) {
  struct Case {
    std::string key;
    int64_t def, expected;
  };
  // A value that is not wholly a number, or an empty or missing one, gives the default. Big must
  // come back exact to the last digit.
  const Case cases[] = {
      {"Num", 5, 42}, {"Neg", 5, -7}, {"Bad", 5, 5}, {"Text", -1, -1},
      {"Empty", 9, 9}, {"Missing", -3, -3}, {"Big", 0, 9007199254740993LL},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadIniInt64(file_, "Main", c.key, c.def), c.expected);
}

TEST_F(IniTest, WritesRoundTripAndRefuseEmptyNames) {
  // Writes to a section the file lacks, then reads back both new values and one from Main, which
  // must survive the rewrite.
  EXPECT_TRUE(WriteIniString(file_, "New", "Key", "value"));
  EXPECT_TRUE(WriteIniInt64(file_, "New", "Count", -1234567890123LL));
  EXPECT_EQ(ReadIniString(file_, "New", "Key", ""), "value");
  EXPECT_EQ(ReadIniInt64(file_, "New", "Count", 0), -1234567890123LL);
  EXPECT_EQ(ReadIniInt64(file_, "Main", "Num", 0), 42);

  std::string other = TempDir(true) + "ondrix_util_never.ini";
  DeleteFileA(other.c_str());
  // An empty section, key or file name is refused before anything is created, so the file deleted
  // just above must still not exist afterwards.
  EXPECT_FALSE(WriteIniString(other, "", "Key", "v"));
  EXPECT_FALSE(WriteIniString(other, "S", "", "v"));
  EXPECT_FALSE(WriteIniString("", "S", "Key", "v"));
  EXPECT_FALSE(FileExists(other));
}

// Used to compare a file's full bytes before and after a write.
std::string Bytes(const std::string& file) { return ReadFilePart(file, 0, false, 0); }

// Handed to a thread that keeps the handle open for ms milliseconds and then closes it; it must
// outlive that thread.
struct Holder {
  HANDLE file;
  DWORD ms;
  static DWORD WINAPI LetGoLater(void* self) {
    auto* h = static_cast<Holder*>(self);
    Sleep(h->ms);
    CloseHandle(h->file);
    return 0;
  }
};

// Opened as the private-profile calls open a file to read it: no delete sharing, which holds
// off the rename that replaces it.
HANDLE HoldAsAReader(const std::string& file) {
  return CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(IniTest, AWriteWaitsForABriefReaderAndFailsWholeForOneThatStays) {
  const std::string before = Bytes(file_);
  // This handle is held for 100 ms and closed from another thread, so the write below can succeed
  // only by waiting until it is closed.
  Holder brief{HoldAsAReader(file_), 100};
  ASSERT_NE(brief.file, INVALID_HANDLE_VALUE);
  HANDLE thread = CreateThread(nullptr, 0, Holder::LetGoLater, &brief, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(WriteIniString(file_, "Main", "Num", "43"));
  // Joined before brief leaves scope, because the thread still reads it.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(ReadIniInt64(file_, "Main", "Num", 0), 43);

  const std::string written = Bytes(file_);
  // This reader is not closed until after the write, so every attempt the writer makes runs into
  // it.
  HANDLE stays = HoldAsAReader(file_);
  ASSERT_NE(stays, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteIniString(file_, "Main", "Num", "44"));
  CloseHandle(stays);
  // The failed write leaves the file exactly as the previous successful write made it.
  EXPECT_EQ(Bytes(file_), written);
  EXPECT_EQ(ReplaceAll(before, "Num=42", "Num=43"), written);  // every other byte kept
  // Nothing of the failed write is left beside the file.
  WIN32_FIND_DATAA found;
  // The search covers every name made of the settings file's name plus an underscore; none may
  // exist after the failed write.
  HANDLE left = FindFirstFileA((file_ + "_*").c_str(), &found);
  EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
  if (left != INVALID_HANDLE_VALUE) FindClose(left);
}

// What is larger than any settings file, or cannot be read at all, is not rewritten from what
// could be read of it.
TEST_F(IniTest, AFileThatCannotBeReadWholeIsLeftAsItIs) {
  // A header plus a 1 MiB comment line. The write must fail instead of rewriting the file from a
  // part of it.
  const std::string big = "[Main]\r\nNum=42\r\n;" + std::string(1048576, 'x') + "\r\n";
  ASSERT_TRUE(WriteFileData(file_, big, 0, false));
  EXPECT_FALSE(WriteIniString(file_, "Main", "Num", "43"));
  EXPECT_TRUE(Bytes(file_) == big);  // (not printed whole when it fails)

  ASSERT_TRUE(WriteFileData(file_, "[Main]\r\nNum=42\r\n", 0, false));
  // Opened with no sharing at all, so the writer cannot even open the file to read it.
  HANDLE locked = CreateFileA(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteIniString(file_, "Main", "Num", "43"));
  CloseHandle(locked);
  EXPECT_EQ(Bytes(file_), "[Main]\r\nNum=42\r\n");
}

// A second name of somebody else's file planted at the settings file's name: its bytes are
// neither written nor copied into the file that takes the name.
TEST_F(IniTest, ASecondNameIsReplacedNeitherWrittenNorCopied) {
  const std::string victim = TempDir(true) + "ondrix_util_victim.txt";
  DeleteFileA(victim.c_str());
  ASSERT_TRUE(WriteFileData(victim, "[Main]\r\nSecret=1\r\n", 0, false));
  ASSERT_TRUE(DeleteFileA(file_.c_str()));
  // file_ becomes a second name for the victim file, so both names share one set of bytes until
  // the write.
  ASSERT_TRUE(CreateHardLinkA(file_.c_str(), victim.c_str(), nullptr));
  EXPECT_TRUE(WriteIniString(file_, "Main", "Num", "43"));
  // The victim keeps its bytes, and the settings name holds only the new value. So the write put a
  // new file at that name, and Secret was not carried over.
  EXPECT_EQ(Bytes(victim), "[Main]\r\nSecret=1\r\n");
  EXPECT_EQ(Bytes(file_), "[Main]\r\nNum=43\r\n");
  DeleteFileA(victim.c_str());
}

TEST_F(IniTest, LongValueIsReadAndReported) {
  // Long enough that the read reports its size through the viewer while still returning the whole
  // value.
  std::string value(12000, 'v');
  ASSERT_TRUE(WriteIniString(file_, "Main", "Long", value));
  // Created after the write, so only the reads are captured.
  TestViewer viewer;
  EXPECT_EQ(ReadIniString(file_, "Main", "Long", ""), value);
  EXPECT_EQ(viewer.Text(), "ReadIniString SizeError=12000\n");
  viewer.Clear();
  ReadIniString(file_, "Main", "Num", "");
  // A short value sends no report at all.
  EXPECT_TRUE(viewer.Pieces().empty());
}

constexpr const char* TestKey = "Software\\OndrixTests\\UtilRegistry";

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Deleted first in case a previous run stopped before TearDown.
    RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS);
    // Sizes are in bytes and include terminating nulls where the type expects them. NoNul has
    // none, and TooLong is longer than the helper's read buffer.
    Set("Text", REG_SZ, std::string("hello\0", 6));
    // The strings a and b followed by the closing empty string.
    Set("Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    Set("OneMulti", REG_MULTI_SZ, std::string("\0\0", 2));
    Set("Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9));
    Set("Binary", REG_BINARY, std::string("ab\0cd", 5));
    Set("NoNul", REG_SZ, "plain");
    // 0xFFFFFFFF checks that a DWORD is shown unsigned, as 4294967295, not as -1.
    DWORD number = 123456, big = 0xFFFFFFFF;
    Set("Dword", REG_DWORD, std::string(reinterpret_cast<char*>(&number), 4));
    Set("BigDword", REG_DWORD, std::string(reinterpret_cast<char*>(&big), 4));
    Set("TooLong", REG_SZ, std::string(20000, 'z') + '\0');
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
  }
  void Set(const char* name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
};

TEST_F(RegistryTest, ValueKinds) {
  struct Case {
    std::string name, expected;
  };
  // Multi-strings are joined with the text <0>, and a lone empty one gives an empty string. Expand
  // strings are returned unexpanded, binary data stops at its first null, and a DWORD is shown in
  // decimal.
  const Case cases[] = {
      {"Text", "hello"},        {"Multi", "a<0>b"},         {"OneMulti", ""},
      {"Expand", "%TEMP%\\x"},  {"Binary", "ab"},           {"NoNul", "plain"},
      {"Dword", "123456"},      {"BigDword", "4294967295"}, {"Missing", "def"},
      {"TooLong", "def"},  // larger than the read buffer: not taken
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegReadString(std::string("HKCU\\") + TestKey, c.name, "def"), c.expected) << c.name;
  }
}

TEST_F(RegistryTest, PathForms) {
  // Root names match regardless of case and surrounding spaces are ignored. A missing or unknown
  // root falls back to HKEY_CURRENT_USER.
  const std::string paths[] = {
      std::string("HKCU\\") + TestKey,
      std::string("HKEY_CURRENT_USER\\") + TestKey,
      std::string("hkey_current_user\\") + TestKey,
      std::string("  HKCU\\") + TestKey + "  ",
      TestKey,  // no root: under the current user
      std::string("HKNONSENSE\\") + TestKey,  // an unknown root is the current user
  };
  for (const std::string& path : paths) {
    EXPECT_EQ(RegReadString(path, "Text", "def"), "hello") << path;
    // With the fourth argument set, the same value must still come back.
    EXPECT_EQ(RegReadString(path, "Text", "def", true), "hello") << path;  // one view in 32-bit
  }
  // The same path under the machine root does not exist, so the default comes back.
  EXPECT_EQ(RegReadString(std::string("HKLM\\") + TestKey, "Text", "def"), "def");
  EXPECT_EQ(RegReadString(std::string(TestKey) + "\\Missing", "Text", "def"), "def");
}

TEST(Registry, RootAloneOpensTheRoot) {
  // This value is set directly on the HKEY_CURRENT_USER root, so reading it shows that a bare root
  // name opens the root itself.
  const char* probe = "OndrixTests.RootProbe";
  RegDeleteValueA(HKEY_CURRENT_USER, probe);
  ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, probe, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>("root"), 5),
            ERROR_SUCCESS);
  EXPECT_EQ(RegReadString("HKCU", probe, "def"), "root");
  EXPECT_EQ(RegReadString("HKLM", probe, "def"), "def");
  RegDeleteValueA(HKEY_CURRENT_USER, probe);
  // A well-known machine value, read from a path that starts at the machine root.
  EXPECT_EQ(RegReadString("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                          "CurrentVersion", "def"),
            OsName().Version);
}

TEST(Registry, RegRootKey) {
  struct Case {
    const char* name;
    HKEY key;
  };
  // Long and short names match in any case. An unknown name, even one that merely starts with a
  // known one, or an empty name gives HKEY_CURRENT_USER.
  const Case cases[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {"hkcr", HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, {"HKCU", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"Hklm", HKEY_LOCAL_MACHINE},
      {"HKEY_USERS", HKEY_USERS},               {"HKU", HKEY_USERS},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKCC", HKEY_CURRENT_CONFIG},
      {"HKEY_DYN_DATA", HKEY_DYN_DATA},         {"hkdd", HKEY_DYN_DATA},
      {"HKLMX", HKEY_CURRENT_USER},             {"", HKEY_CURRENT_USER},
  };
  for (const Case& c : cases) EXPECT_EQ(RegRootKey(c.name), c.key) << c.name;
}

TEST(Registry, NamesOfUserAndComputer) {
  char user[256] = {};
  DWORD size = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &size));
  // LoggedUserName must match GetUserNameA exactly.
  EXPECT_EQ(LoggedUserName(), user);
  EXPECT_FALSE(ComputerName().empty());
}

}  // namespace
