// Build → list → extract round trips of texts and names outside ASCII through the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "pack_cli.h"
#include "pack_run_util.h"
#include "pack_test_util.h"

namespace fs = std::filesystem;

namespace {

// Counts overlapping matches too, since each search resumes one byte after the last hit.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each test gets its own temporary folder holding a fake stub and an input folder with Engine.exe;
// TearDown removes it all.
class PackUtf8 : public ::testing::Test {
protected:
  void SetUp() override {
    // A random suffix keeps concurrent runs from sharing or deleting each other's folder.
    dir = fs::temp_directory_path() /
          ("ondrix_pack_utf8_" + std::to_string(std::random_device()()));
    stub = (dir / "stub.exe").string();
    WriteAll(stub, FakeStub(2048));
    WriteAll(dir / "in" / "Engine.exe", "engine");
  }
  void TearDown() override { fs::remove_all(dir); }

  RunResult Run(const std::vector<std::string>& args) { return RunPack(args); }
  // The fixed options come first, then the extra ones, and the input folder last, where the
  // command line expects it.
  RunResult Build(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"build", "--stub", stub, "-o", setup(), "--launch",
                                     "Engine.exe*"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((dir / "in").string());
    return Run(args);
  }
  std::string setup() const { return (dir / "setup.exe").string(); }

  fs::path dir;
  std::string stub;
};

// A language section and a file name in each script come back as they went in.
TEST_F(PackUtf8, TextsAndNamesRoundTripInEachScript) {
  struct Case {
    std::string charset, codePage, text;
  };
  // Each case pairs the Charset value written in the language file with the code page passed to
  // build, list and extract, and a text that code page can hold.
  const Case cases[] = {{"0", "1252", "Größe"}, {"204", "1251", "Распаковка"},
                        {"128", "932", "日本語"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the previous case's file so each listing and extraction sees only this case's name.
    fs::remove_all(dir / "in" / "sub");
    WriteAll(dir / "in" / "sub" / (c.text + ".txt"), "content of " + c.text);
    std::string language = (dir / "lang.txt").string();
    // Section "Other" with a Charset line and one text, which the listing reports as 2 texts.
    WriteAll(language, "Other\nCharset=" + c.charset + "\ns1=" + c.text + " …\n");
    RunResult b = Build({"--codepage", c.codePage, "--language", language});
    ASSERT_EQ(b.status, 0) << b.err;

    RunResult l = Run({"list", "--texts", "--codepage", c.codePage, setup()});
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.out.find("    s1=" + c.text + " …\n"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("Other: 2 texts, code page " + c.codePage), std::string::npos) << l.out;
    // The listing prints package names with a backslash between folder and file.
    EXPECT_NE(l.out.find("): sub\\" + c.text + ".txt, "), std::string::npos) << l.out;

    fs::path target = dir / "x";
    fs::remove_all(target);
    RunResult x = Run({"extract", "--codepage", c.codePage, setup(), "-o", target.string()});
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(ReadAll(target / "sub" / (c.text + ".txt")), "content of " + c.text);
  }
}

TEST_F(PackUtf8, NamesOutsideAsciiWarnOnceAndUnheldNamesAreRefused) {
  WriteAll(dir / "in" / "café.txt", "1");
  WriteAll(dir / "in" / "naïve.txt", "2");
  RunResult b = Build({});
  ASSERT_EQ(b.status, 0) << b.err;
  // Two such names give a single combined warning, not one each.
  EXPECT_EQ(Count(b.err, "warning:"), 1u) << b.err;
  EXPECT_NE(b.err.find("2 file name(s) outside ASCII"), std::string::npos) << b.err;
  EXPECT_NE(b.err.find("ANSI code page is 1252"), std::string::npos) << b.err;

  WriteAll(dir / "in" / "日本.txt", "3");
  // Removed first, so the existence check after the failed build proves nothing was written.
  fs::remove(setup());
  b = Build({});
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.err.find("日本.txt: the package code page 1252 cannot hold the character U+65E5"),
            std::string::npos)
      << b.err;
  EXPECT_FALSE(fs::exists(setup()));
  // The launch entry and the agent name are names in the package too.
  fs::remove(dir / "in" / "日本.txt");
  // With the unheld file gone, the build fails only because of the agent name.
  b = Build({"--agent-name", "Агент.exe"});
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.err.find("--agent-name: the package code page 1252 cannot hold"), std::string::npos)
      << b.err;
}

TEST_F(PackUtf8, LegacyLanguageFilePassesWithItsWarning) {
  std::string language = (dir / "old.txt").string();
  // These bytes are not UTF-8. The build warns once, keeps them, and list prints them as UTF-8
  // text.
  WriteAll(language, "German\ns1=Gr\xF6\xDF" "e\n");
  RunResult b = Build({"--language", language});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(Count(b.err, "warning:"), 1u) << b.err;
  EXPECT_NE(b.err.find("old.txt line 2: not UTF-8"), std::string::npos) << b.err;
  RunResult l = Run({"list", "--texts", setup()});
  EXPECT_NE(l.out.find("    s1=Größe\n"), std::string::npos) << l.out;
}

TEST_F(PackUtf8, CodePageOptionTakesOnlyPackageCodePages) {
  // Exit status 2 marks bad usage: UTF-8 and OEM code pages, a non-number and an empty value are
  // all refused, and list refuses a bad value the same way.
  for (const char* bad : {"65001", "437", "x", ""}) {
    RunResult b = Build({"--codepage", bad});
    EXPECT_EQ(b.status, 2) << bad;
    EXPECT_NE(b.err.find("expected an ANSI code page"), std::string::npos) << b.err;
  }
  RunResult l = Run({"list", "--codepage", "1", setup()});
  EXPECT_EQ(l.status, 2);
}

TEST_F(PackUtf8, DoubleByteNamesStayWholeAndForeignBytesAreRefused) {
  WriteAll(dir / "in" / "ソフト.txt", "s");  // second bytes 0x5C, the byte of "\"
  WriteAll(dir / "in" / "、.txt", "c");      // 0x81 0x41: 0x81 is no character of 1253
  // Both names are held by code page 932, so the build succeeds and extraction must give both back
  // whole, not split at the trail byte.
  ASSERT_EQ(Build({"--codepage", "932"}).status, 0);
  fs::path target = dir / "x";
  RunResult x = Run({"extract", "--codepage", "932", setup(), "-o", target.string()});
  ASSERT_EQ(x.status, 0) << x.err;
  std::vector<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(target)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Engine.exe", "、.txt", "ソフト.txt"}));
  EXPECT_EQ(ReadAll(target / "ソフト.txt"), "s");

  fs::remove_all(target);
  // The same package read in another code page: one name cannot be text of 1253, so extraction
  // fails with status 1.
  x = Run({"extract", "--codepage", "1253", setup(), "-o", target.string()});
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("\"\\x81A.txt\" is not text of code page 1253"), std::string::npos)
      << x.err;
  // The files that can be named are still extracted when another one fails.
  EXPECT_TRUE(fs::exists(target / "Engine.exe"));
}

TEST_F(PackUtf8, NamesWhoseSecondByteTheStubRefusesAreRefused) {
  // The name is held by 932, but its trail byte would read as "|" to the stub, so the builder
  // refuses it.
  WriteAll(dir / "in" / "ポ.txt", "p");  // 0x83 0x7C: "|" to the stub's name check
  RunResult b = Build({"--codepage", "932"});
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.err.find("ポ.txt\" has a second byte that the stub refuses"), std::string::npos)
      << b.err;
  // Under 1252 the build fails too, because the character itself is not held; the setup file never
  // appears.
  EXPECT_EQ(Build({"--codepage", "1252"}).status, 1);  // 1252 cannot hold it at all
  EXPECT_FALSE(fs::exists(setup()));
}
}  // namespace
