// The builder reading files somebody else made: a setup whose names are paths, links planted
// where it writes, control characters in what it prints, and more memory asked than there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <set>

#include "pack_run_util.h"
#include "pack_test_util.h"
#include "package/package_writer.h"

namespace fs = std::filesystem;

// The replacement below pairs malloc with free itself; GCC, seeing both inlined here, would
// take them for a new paired with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Allocations above this many bytes fail in this test binary, as they would in a process whose
// memory is used up; no limit unless a test sets one.
static std::atomic<size_t> failAllocationsAbove{SIZE_MAX};

void* operator new(size_t size) {
  if (size > failAllocationsAbove.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

class PackHostile : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ondrix_hostile_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir / "payload");
    fs::create_directories(dir / "out");
    WriteAll(dir / "stub.exe", FakeStub(2048));
    WriteAll(dir / "payload" / "App.exe", "app");
    WriteAll(dir / "victim.txt", "victim");
    ASSERT_EQ(RunPack({"build", "--stub", P("stub.exe"), "-o", P("Update.exe"), "--launch",
                       "App.exe*", "--identity", "ACME-1", "--quiet", P("payload")})
                  .status,
              0);
  }
  void TearDown() override {
    failAllocationsAbove = SIZE_MAX;
    fs::remove_all(dir);
  }

  std::string P(const std::string& name) const { return (dir / name).string(); }

  // A setup of identity ACME-1 whose configuration names infoName, with the given file
  // chunks (name, content): written by the package writer, so that no rule of the builder's
  // build command stands in the way.
  void WriteSetup(const std::string& name, const std::string& infoName,
                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
    std::mt19937 random(7);
    PackageLayout layout;
    layout.LangBlock = EncodeLanguageBlock({{"English", {{"s0", "Demo"}}}});
    layout.ConfigBlock = EncodeConfigBlock(
        {"http://example.com/u", infoName, "Agent.exe", EncodeToken("ACME-1", random), false});
    layout.Level = 0;
    MemoryVolumes out;
    PackageWriter w(out, layout);
    ASSERT_TRUE(w.Begin(FakeStub(2048))) << w.Error();
    for (const auto& [file, content] : files) {
      PreparedChunk chunk{file.substr(0, file.find('*')), "", content.size(), ""};
      ASSERT_FALSE(EncodeChunk(FileRecord(file, 0, content), 0, false, chunk.Bytes));
      ASSERT_TRUE(w.AddPrepared(chunk)) << w.Error();
    }
    ASSERT_TRUE(w.Finish()) << w.Error();
    WriteAll(dir / name, out.Volumes.at(0));
  }

  // Every file and folder under the test folder, links as themselves.
  std::set<std::string> Tree() const {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
      names.insert(fs::relative(e.path(), dir).generic_string());
    return names;
  }

  fs::path dir;
};

size_t LineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST_F(PackHostile, SetupNamesThatAreNoBareFileNameAreRefusedAndNothingIsWritten) {
  const std::string absolute = (dir / "abs.info").string();
  struct Case {
    const char* what;
    std::string infoName;
  };
  const Case cases[] = {
      {"parent folder", "../x.info"},
      {"sub folder", "a/b.info"},
      {"absolute path", absolute},
      {"only dots", ".."},
      {"device name", "CON.info"},
  };
  fs::create_directories(dir / "out" / "a");  // so that a/b.info would have somewhere to go
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSetup("Hostile.exe", c.infoName);
    const std::set<std::string> before = Tree();
    RunResult settings = RunPack({"settings", "-o", P("out"), "--agent-setup", P("Hostile.exe"),
                                  "--version", "100"});
    RunResult info = RunPack({"info", "-o", P("out"), "--agent-setup", P("Hostile.exe"),
                              "--update", P("Update.exe"), "--location",
                              "https://example.com/u", "--version", "101"});
    for (const RunResult& r : {settings, info}) {
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_EQ(LineCount(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find("is not a bare file name"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Tree(), before);
  }
  // The same setup with a bare name is taken: the refusal is the name's.
  WriteSetup("Plain.exe", "Product.info");
  EXPECT_EQ(RunPack({"settings", "-o", P("out"), "--agent-setup", P("Plain.exe"), "--version",
                     "100"})
                .status,
            0);
  EXPECT_TRUE(fs::is_regular_file(dir / "out" / "Product.original"));
}

TEST_F(PackHostile, ExtractNeverWritesThroughALinkAtAFileOrFolderName) {
  WriteSetup("Setup.exe", "Product.info",
             {{"App.exe*", "new app"}, {"readme.txt", "new readme"}, {"sub\\data.bin", "data"},
              {"sub\\data.bin", " more"}, {"App2.exe", "two"}});
  fs::create_directories(dir / "elsewhere");
  WriteAll(dir / "linked.txt", "hard-linked");
  fs::path out = dir / "out";
  fs::create_symlink(dir / "victim.txt", out / "App.exe");
  fs::create_directory_symlink(dir / "elsewhere", out / "sub");
  fs::create_hard_link(dir / "linked.txt", out / "readme.txt");
  WriteAll(out / "App2.exe", "left by an earlier extraction");

  RunResult r = RunPack({"extract", P("Setup.exe"), "-o", out.string()});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("a link stands at " + (out / "App.exe").string()), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("a link stands at " + (out / "sub").string()), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(dir / "victim.txt"), "victim");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(out / "App.exe"));
  // A second name of another file is replaced by a file of its own; a plain file left by an
  // earlier extraction is replaced as well.
  EXPECT_EQ(ReadAll(dir / "linked.txt"), "hard-linked");
  EXPECT_EQ(ReadAll(out / "readme.txt"), "new readme");
  EXPECT_EQ(ReadAll(out / "App2.exe"), "two");
}

TEST_F(PackHostile, OutputsNeverWriteThroughALinkAtTheirOrTheirTemporaryName) {
  WriteSetup("Plain.exe", "Product.info");
  struct Case {
    const char* what;
    std::string output;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"settings", "Product.original",
       {"settings", "-o", P("Product.original"), "--agent-setup", P("Plain.exe"), "--version",
        "100"}},
      {"info", "Product.info",
       {"info", "-o", P("Product.info"), "--agent-setup", P("Plain.exe"), "--update",
        P("Update.exe"), "--location", "https://example.com/u", "--version", "101"}},
      {"build", "Setup.exe",
       {"build", "--stub", P("stub.exe"), "-o", P("Setup.exe"), "--launch", "App.exe*",
        "--identity", "ACME-2", "--quiet", P("payload")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_symlink(dir / "victim.txt", dir / c.output);
    // A temporary name worked out in advance leads to the victim as well.
    fs::create_symlink(dir / "victim.txt", dir / (c.output + ".part"));
    RunResult r = RunPack(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir / "victim.txt"), "victim");
    EXPECT_FALSE(fs::is_symlink(dir / c.output));
    EXPECT_TRUE(fs::is_regular_file(dir / c.output));
  }
}

// No byte of what the builder printed may act on a terminal: no control character except the
// line ends the capture adds, no byte outside UTF-8.
void ExpectPrintable(const RunResult& r, const std::string& escaped) {
  for (const std::string* text : {&r.out, &r.err}) {
    for (char c : *text)
      EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c) << "\n" << *text;
    EXPECT_EQ(text->find('\x7f'), std::string::npos) << *text;
  }
  EXPECT_NE((r.out + r.err).find(escaped), std::string::npos) << r.out << r.err;
}

TEST_F(PackHostile, ControlCharactersFromFilesArePrintedEscaped) {
  const std::string evil = "evil\x1b]0;owned\x07\x9b" "2J.txt";
  const std::string shown = "evil\\x1b]0;owned\\x07";
  WriteSetup("Setup.exe", "Product.info", {{"App.exe*", "app"}, {evil, "x"}});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", P("Setup.exe")},
        std::vector<std::string>{"verify", P("Setup.exe")},
        std::vector<std::string>{"extract", P("Setup.exe"), "-o", P("out")}}) {
    SCOPED_TRACE(args[0]);
    ExpectPrintable(RunPack(args), shown);
  }
  // Values of an information file reach explain's lines.
  WriteAll(dir / "Product.original", "[OriginalSetup]\nVersionOriginal=100\n");
  WriteAll(dir / "Product.info",
           "[NewSetup]\nDownloadURL_UPDATE=https://example.com/u\nNameOfUpdateFile=Update.exe\n"
           "VersionNew=101\nStamp=7\nValidVersions=1\x1b[31m\nProgramName=Acme\x1b[2J\n");
  ExpectPrintable(RunPack({"explain", "--settings", P("Product.original"), "--info",
                           P("Product.info"), "--update", P("Update.exe")}),
                  "1\\x1b[31m");
  // A path on the command line is printed the same way in an error.
  ExpectPrintable(RunPack({"verify", P("no\x1b[8mne.exe")}), "no\\x1b[8mne.exe");
}

TEST_F(PackHostile, AFailedAllocationEndsWithOneLineNotAnAbort) {
  WriteAll(dir / "payload" / "big.bin", RandomBytes(3 << 20, 3));
  ASSERT_EQ(RunPack({"build", "--stub", P("stub.exe"), "-o", P("Big.exe"), "--launch",
                     "App.exe*", "--identity", "ACME-1", "--quiet", "--level", "0",
                     P("payload")})
                .status,
            0);
  for (const char* command : {"list", "verify"}) {
    SCOPED_TRACE(command);
    failAllocationsAbove = 1 << 20;  // the 3 MiB chunk cannot be held
    RunResult r = RunPack({command, P("Big.exe")});
    failAllocationsAbove = SIZE_MAX;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ondrix-pack: out of memory\n");
  }
  failAllocationsAbove = 1 << 20;
  RunResult r = RunPack({"extract", P("Big.exe"), "-o", P("out")});
  failAllocationsAbove = SIZE_MAX;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ondrix-pack: out of memory\n");
}

}  // namespace
