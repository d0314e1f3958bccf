/*
 * Drives the package tool end to end through RunPack and RunPackTool. Each case builds a setup
 * from a fake stub and a small input tree in a fresh temporary folder, then runs verify, list,
 * extract or help and inspects the exit status, printed text and written bytes. BuildArgs gives a
 * baseline build command whose last element is the input folder, so cases insert options at end()
 * - 1 or replace it. FileChunks walks a built package from its trailer to locate each file chunk,
 * which lets later cases compare or damage exact bytes.
 */
#include "pack_cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/local_time.h"
#include "pack_run_util.h"
#include "pack_test_util.h"
#include "package/chunk.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "util/sub.h"

namespace fs = std::filesystem;

namespace {

class PackCli : public ::testing::Test {
protected:
  void SetUp() override {
    // A random suffix keeps separate runs from sharing a folder.
    dir = fs::temp_directory_path() /
          ("ondrix_pack_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    stub = (dir / "stub.exe").string();
    WriteAll(stub, FakeStub(2048));
    in = dir / "in";
    WriteAll(in / "Engine.exe", "engine bytes");
    WriteAll(in / "readme.txt", std::string(3000, 'r'));
    // The 20000-byte random file fills five 4K chunks; with the other three files that makes the 8
    // chunks verify reports.
    WriteAll(in / "sub" / "data.bin", RandomBytes(20000, 5));  // several 4K chunks
    WriteAll(in / "sub" / "empty.dat", "");
    out = dir / "out";
    fs::create_directories(out);
  }
  // Removes the whole folder, outputs and extractions included.
  void TearDown() override { fs::remove_all(dir); }

  RunResult Run(const std::vector<std::string>& args) { return RunPack(args); }

  std::vector<std::string> BuildArgs(const std::string& output) {
    // The input folder stays last so cases can insert options before it or swap it through
    // args.back().
    return {"build", "--stub", stub, "-o", output, "--launch", "Engine.exe* /X",
            "--chunk-size", "4K", "--identity", "DEMO-PRODUCT", in.string()};
  }

  std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    // Relative generic paths, sorted, so listings compare regardless of separator or iteration
    // order.
    for (auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir, in, out;
  std::string stub;
};

TEST_F(PackCli, BuildVerifyListAndExtractRoundTrip) {
  // Input times on even seconds: the package keeps two-second steps.
  std::time_t when = TimeOfDosDateTime(DosDateTime(2021, 6, 15, 10, 20, 30));
  for (auto& e : fs::recursive_directory_iterator(in)) {
    if (e.is_regular_file()) {
      ASSERT_TRUE(SetFileModificationTime(e.path().string(), when));
    }
  }
  std::string setup = (out / "setup.exe").string();
  RunResult b = Run(BuildArgs(setup));
  ASSERT_EQ(b.status, 0) << b.err;
  // A successful build leaves exactly one file in out, with nothing beside it.
  EXPECT_EQ(Listing(out), std::vector<std::string>{"setup.exe"});

  RunResult v = Run({"verify", setup});
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  EXPECT_NE(v.out.find("OK: 1 volume(s), 4 files in 8 chunks"), std::string::npos) << v.out;
  EXPECT_EQ(v.out.find("note:"), std::string::npos) << v.out;

  RunResult l = Run({"list", setup});
  EXPECT_EQ(l.status, 0);
  // 12 bytes is the length of "engine bytes"; list prints the launch entry with the file's time
  // and size.
  EXPECT_NE(l.out.find("Engine.exe* /X, 2021-06-15 10:20:30, 12 bytes"), std::string::npos)
      << l.out;
  EXPECT_NE(l.out.find("decodes to \"DEMO-PRODUCT\""), std::string::npos) << l.out;

  fs::path target = dir / "x";
  RunResult x = Run({"extract", setup, "-o", target.string()});
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_NE(x.out.find("launch entry: Engine.exe* /X"), std::string::npos);
  for (const char* name : {"Engine.exe", "readme.txt", "sub/data.bin", "sub/empty.dat"}) {
    EXPECT_EQ(ReadAll(target / name), ReadAll(in / name)) << name;
    std::time_t t = 0;
    ASSERT_TRUE(FileModificationTime((target / name).string(), t));
    EXPECT_EQ(t, when) << name;
  }
  // The extracted tree matches the input, including the empty file and the subfolder.
  EXPECT_EQ(Listing(target), Listing(in));
}

TEST_F(PackCli, VolumeSetsSplitAndReadBack) {
  WriteAll(in / "sub" / "more.bin", RandomBytes(30000, 6));
  std::string setup = (out / "setup.exe").string();
  auto args = BuildArgs(setup);
  // With 8K volumes, the extra 30000-byte file and the rest of the package must spread over
  // several volumes.
  args.insert(args.end() - 1, {"--volume-size", "8K", "--span-cd"});
  RunResult b = Run(args);
  ASSERT_EQ(b.status, 0) << b.err;
  auto files = Listing(out);
  ASSERT_GE(files.size(), 5u);
  EXPECT_EQ(files[0], "setup.exe");
  // The sorted listing puts the further volumes after setup.exe with three-digit suffixes from
  // .002; each stays within 8192 bytes.
  for (size_t i = 1; i < files.size(); ++i) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%03zu", i + 1);
    EXPECT_EQ(files[i], "setup.exe" + std::string(suffix));
    EXPECT_LE(fs::file_size(out / files[i]), 8192u);
  }
  RunResult v = Run({"verify", setup});
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  fs::path target = dir / "x";
  ASSERT_EQ(Run({"extract", setup, "-o", target.string()}).status, 0);
  EXPECT_EQ(ReadAll(target / "sub/more.bin"), ReadAll(in / "sub/more.bin"));
  EXPECT_EQ(ReadAll(target / "sub/data.bin"), ReadAll(in / "sub/data.bin"));

  fs::remove(out / files[2]);  // a missing volume is a failure, named
  RunResult broken = Run({"verify", setup});
  EXPECT_NE(broken.status, 0);
  EXPECT_NE(broken.out.find(files[2]), std::string::npos) << broken.out;
}

TEST_F(PackCli, BadInputGivesAClearErrorAndWritesNothing) {
  WriteAll(dir / "notpe.exe", std::string(4096, 'x'));
  WriteAll(dir / "bad1" / "a?b.txt", "x");
  WriteAll(dir / "bad2" / "trailing.", "x");
  WriteAll(dir / "bad3" / "sub" / "con.txt", "x");
  WriteAll(dir / "dup1" / "Engine.exe", "x");
  std::string packed = (dir / "packed.exe").string();
  // A package built with the baseline arguments serves as the stub that already carries a package.
  ASSERT_EQ(Run(BuildArgs(packed)).status, 0);
  std::string setup = (out / "setup.exe").string();
  struct Case {
    std::string what;
    std::vector<std::string> change;  // replaces the option of the same name, or adds
    std::string expected;             // part of the error
  };
  const Case cases[] = {
      {"missing stub", {"--stub", (dir / "none.exe").string()}, "none.exe"},
      {"stub not an executable", {"--stub", (dir / "notpe.exe").string()}, "notpe.exe"},
      {"stub already packed", {"--stub", packed}, "already carries"},
      {"missing input", {"input", (dir / "gone").string()}, "gone"},
      {"name Windows cannot hold", {"input", (dir / "bad1").string()}, "a?b.txt"},
      {"trailing dot", {"input", (dir / "bad2").string()}, "trailing."},
      {"device name", {"input", (dir / "bad3").string()}, "con.txt"},
      {"two inputs of one name", {"extra", (dir / "dup1" / "Engine.exe").string()}, "same name"},
      {"launch file not packed", {"--launch", "..\\Engine.exe* /X"}, "..\\Engine.exe"},
      {"agent name with ..", {"--agent-name", "..\\agent.exe"}, "..\\agent.exe"},
      {"base without an agent", {"--keep-base"}, "--keep-base needs --create-agent"},
      {"level out of range", {"--level", "10"}, "--level"},
      {"chunk size too small", {"--chunk-size", "100"}, "--chunk-size"},
      // The stub holds at most 256 MiB per chunk, record header and block bytes included.
      {"chunk size the stub cannot hold", {"--chunk-size", "256M"}, "--chunk-size"},
      {"output folder missing", {"-o", (dir / "nowhere" / "s.exe").string()}, "s.exe"},
  };
  // Each case starts from the baseline. "input" replaces the final folder, and "extra" appends a
  // second input. Any other key overwrites the value after the matching option, or is inserted
  // before the input when absent, as with --keep-base alone.
  for (const Case& c : cases) {
    auto args = BuildArgs(setup);
    if (c.change[0] == "input") {
      args.back() = c.change[1];
    } else if (c.change[0] == "extra") {
      args.push_back(c.change[1]);
    } else {
      auto it = std::find(args.begin(), args.end(), c.change[0]);
      if (it == args.end())
        args.insert(args.end() - 1, c.change.begin(), c.change.end());
      else
        *(it + 1) = c.change[1];
    }
    RunResult r = Run(args);
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.what << ": " << r.err;
    // Each failure prints exactly one error line, and out stays empty, so a failed build writes
    // nothing; no case creates the "nowhere" folder.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_TRUE(fs::is_empty(out)) << c.what;
    EXPECT_FALSE(fs::exists(dir / "nowhere")) << c.what;
  }
}

// list shows whether the setup leaves its base; the stub reads it from the package.
TEST_F(PackCli, KeepBaseIsRecordedAndListed) {
  const std::vector<std::string> agent = {"--create-agent", "--agent-name", "Agent.exe"};
  for (bool keep : {false, true}) {
    std::string setup = (out / (keep ? "keep.exe" : "plain.exe")).string();
    auto args = BuildArgs(setup);
    args.insert(args.end() - 1, agent.begin(), agent.end());
    if (keep) args.insert(args.end() - 1, "--keep-base");
    RunResult b = Run(args);
    ASSERT_EQ(b.status, 0) << b.err;
    // TGFileInfo reads the flag back from the package bytes, apart from what list prints.
    EXPECT_EQ(TGFileInfo(setup).KeepBase(), keep);
    RunResult l = Run({"list", setup});
    EXPECT_NE(l.out.find(keep ? "KeepBase 1" : "KeepBase 0"), std::string::npos) << l.out;
  }
}

TEST_F(PackCli, DownloadStubPairsWithItsSetupFile) {
  std::string setup = (out / "setup.exe").string();
  auto args = BuildArgs(setup);
  // The setup carries a download identity that the later file-less web build copies into its own
  // package.
  args.insert(args.end() - 1, {"--download-identity", "WEB-1"});
  ASSERT_EQ(Run(args).status, 0);
  std::string web = (out / "web.exe").string();
  RunResult w = Run({"build", "--stub", stub, "-o", web, "--download-url", "http://127.0.0.1:9",
                     "--download-setup", setup, "--ask-before-download", "--download-always"});
  ASSERT_EQ(w.status, 0) << w.err;
  TGFileInfo webInfo(web), setupInfo(setup);
  EXPECT_TRUE(webInfo.DownloadMode());
  EXPECT_TRUE(webInfo.AskBeforeDownload());
  EXPECT_EQ(webInfo.Trailer.FilesCount, 0);
  EXPECT_EQ(webInfo.DownloadUrl(), "http://127.0.0.1:9");
  EXPECT_EQ(webInfo.DownloadFileName(), "setup.exe");
  EXPECT_TRUE(webInfo.DownloadOnly());
  EXPECT_EQ(webInfo.DownloadSize(), std::to_string(fs::file_size(setup)));
  EXPECT_EQ(webInfo.DownloadToken(true), "WEB-1");
  EXPECT_EQ(setupInfo.DownloadToken(true), "WEB-1");
  EXPECT_FALSE(setupInfo.DownloadMode());
  EXPECT_EQ(Run({"verify", web}).status, 0);

  RunResult other = Run({"build", "--stub", stub, "-o", web, "--download-url", "http://h",
                         "--download-setup", setup, "--download-identity", "WEB-2"});
  EXPECT_NE(other.status, 0);
  // A web build whose identity differs from the setup's is refused.
  EXPECT_NE(other.err.find("another download identity"), std::string::npos) << other.err;
  RunResult withFiles = Run({"build", "--stub", stub, "-o", web, "--download-url", "http://h",
                             "--download-file", "s.exe", in.string()});
  // A download URL together with input files is a usage error, exit status 2.
  EXPECT_EQ(withFiles.status, 2);
}

TEST_F(PackCli, MadeUpIdentityIsPrintedAndDecodes) {
  std::string setup = (out / "setup.exe").string();
  auto args = BuildArgs(setup);
  auto identity = std::find(args.begin(), args.end(), "--identity");
  args.erase(identity, identity + 2);
  RunResult b = Run(args);
  ASSERT_EQ(b.status, 0) << b.err;
  size_t at = b.out.find("package identity: ");
  ASSERT_NE(at, std::string::npos) << b.out;
  // 18 is the length of "package identity: ", and the identity runs to the next space: 12
  // characters, matching the short token, while the long token has 34.
  std::string id = b.out.substr(at + 18, b.out.find(' ', at + 18) - at - 18);
  EXPECT_EQ(id.size(), 12u);
  EXPECT_EQ(TGFileInfo(setup).PackageToken(true), id);
  EXPECT_EQ(TGFileInfo(setup).PackageToken(false).size(), 34u);
}

// Where each file chunk of a built package lies and the name in its record.
struct PlacedChunk {
  int Index;  // 1-based, header blocks included, as verify counts
  size_t Offset;
  int32_t Length;
  std::string Name;
};

// Walks the package from the trailer's start. The first BlockCount chunks are header blocks: they
// are skipped but still counted in Index and Offset. A chunk with positive Length is inflated
// before its record is split, and the first header item is the file name.
std::vector<PlacedChunk> FileChunks(const std::string& bytes) {
  TPackTrailer t = TrailerAtEnd(bytes);
  std::vector<RawChunk> chunks;
  EXPECT_TRUE(WalkChunks(bytes, t.PackageStart, chunks));
  std::vector<PlacedChunk> placed;
  size_t offset = t.PackageStart;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const RawChunk& c = chunks[i];
    if (i >= t.BlockCount) {
      std::string record = c.Length > 0 ? Inflated(c.Body) : c.Body;
      std::string header, content;
      SplitRecord(record, header, content);
      placed.push_back({int(i + 1), offset, c.Length, SUB::Item(header, 0)});
    }
    // Each chunk takes a 4-byte length field plus its body, which is how Offset advances to the
    // next one.
    offset += 4 + c.Body.size();
  }
  return placed;
}

TEST_F(PackCli, EveryChunkCarriesACheckUnlessRawStoreIsAsked) {
  // sub/data.bin is random: five 4K chunks that do not compress, nor do the short records of
  // Engine.exe and sub/empty.dat; readme.txt compresses.
  struct Case {
    std::vector<std::string> options;
    size_t rawChunks;
  };
  // Level 0 alone still yields checked chunks. --raw-store leaves 7 raw because readme.txt still
  // compresses, and together with level 0 all 8 are raw.
  const Case cases[] = {{{}, 0}, {{"--level", "0"}, 0}, {{"--raw-store"}, 7},
                        {{"--level", "0", "--raw-store"}, 8}};
  for (const Case& c : cases) {
    std::string label = c.options.empty() ? "defaults" : c.options.back();
    SCOPED_TRACE(label + " (" + std::to_string(c.options.size()) + " options)");
    std::string setup = (out / "setup.exe").string();
    auto args = BuildArgs(setup);
    args.insert(args.end() - 1, c.options.begin(), c.options.end());
    ASSERT_EQ(Run(args).status, 0);
    size_t raw = 0;
    // Raw stored chunks are those with a Length of zero or less.
    for (const PlacedChunk& ch : FileChunks(ReadAll(setup))) raw += ch.Length <= 0;
    EXPECT_EQ(raw, c.rawChunks);

    RunResult l = Run({"list", setup});
    // list shows "raw, unchecked" when any chunk is raw and "zlib, checked" unless all 8 are.
    EXPECT_EQ(l.out.find("raw, unchecked") != std::string::npos, raw > 0) << l.out;
    EXPECT_EQ(l.out.find("zlib, checked") != std::string::npos, raw < 8) << l.out;
    RunResult v = Run({"verify", setup});
    EXPECT_EQ(v.status, 0) << v.out;
    std::string note = "note: " + std::to_string(raw) + " raw stored chunk(s) carry no check";
    EXPECT_EQ(v.out.find(note) != std::string::npos, raw > 0) << v.out;

    // Each row extracts into its own folder, numbered by its position in cases, so earlier output
    // cannot hide a failure.
    fs::path target = dir / std::string("x").append(std::to_string(&c - cases));
    ASSERT_EQ(Run({"extract", setup, "-o", target.string()}).status, 0);
    for (const char* name : {"Engine.exe", "readme.txt", "sub/data.bin", "sub/empty.dat"})
      EXPECT_EQ(ReadAll(target / name), ReadAll(in / name)) << name;
  }
}

TEST_F(PackCli, VerifyNamesEveryDamagedChunk) {
  std::string setup = (out / "setup.exe").string();
  ASSERT_EQ(Run(BuildArgs(setup)).status, 0);
  std::string bytes = ReadAll(setup);
  // One byte inside the content of two of the random file's stored-block chunks, and the last
  // byte (of the Adler-32) of the compressed text.
  std::vector<PlacedChunk> damaged;
  for (const PlacedChunk& ch : FileChunks(bytes)) {
    bool data = ch.Name == "sub\\data.bin" && (ch.Index == 6 || ch.Index == 8);
    if (data || ch.Name == "readme.txt") damaged.push_back(ch);
  }
  ASSERT_EQ(damaged.size(), 3u);
  for (const PlacedChunk& ch : damaged) {
    size_t inside = ch.Name == "readme.txt" ? size_t(ch.Length) - 1 : size_t(ch.Length) / 2;
    // Offset points at the 4-byte length field, so the chunk's body begins 4 bytes later.
    bytes[ch.Offset + 4 + inside] ^= 0x01;
  }
  WriteAll(setup, bytes);

  RunResult v = Run({"verify", setup});
  EXPECT_EQ(v.status, 1);
  // The package is small enough to carry a checksum, which fails as well.
  EXPECT_NE(v.out.find("problem: volume 1: checksum"), std::string::npos) << v.out;
  // Three damaged chunks plus the failing volume checksum give the 4 problems.
  EXPECT_NE(v.err.find("4 problem(s)"), std::string::npos) << v.err;
  for (const PlacedChunk& ch : damaged) {
    std::string line = "problem: chunk " + std::to_string(ch.Index) + " (volume 1, offset " +
                       std::to_string(ch.Offset) + ") of \"" + ch.Name + "\" is damaged: ";
    EXPECT_NE(v.out.find(line), std::string::npos) << line << "\n" << v.out;
  }
  // Stored blocks inflate to the very end, where only the Adler-32 tells the damage.
  EXPECT_NE(v.out.find("of \"sub\\data.bin\" is damaged: data error (Adler-32 mismatch)"),
            std::string::npos) << v.out;
  RunResult l = Run({"list", setup});
  EXPECT_NE(l.out.find("DAMAGED: chunk " + std::to_string(damaged[1].Index)), std::string::npos);
  // extract fails with status 1 and names the damaged readme.txt chunk with its volume and offset.
  RunResult x = Run({"extract", setup, "-o", (dir / "x").string()});
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("chunk " + std::to_string(damaged[0].Index) + " (volume 1, offset " +
                       std::to_string(damaged[0].Offset) + ") of \"readme.txt\" is damaged"),
            std::string::npos) << x.err;
}

TEST_F(PackCli, HelpAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;
  };
  // Help requests exit 0, usage errors 2, and a package that cannot be read exits 1.
  const Case cases[] = {
      {{"--help"}, 0, "usage:"},
      {{"build", "--help"}, 0, "--volume-size SIZE"},
      {{"help", "extract"}, 0, "ondrix-pack extract [--codepage N] PACKAGE -o FOLDER"},
      {{}, 2, "no command"},
      {{"pack"}, 2, "unknown command pack"},
      {{"list"}, 2, "expected one PACKAGE"},
      {{"extract", "x.exe"}, 2, "-o FOLDER"},
      {{"build", "--bogus"}, 2, "unknown option --bogus"},
      {{"build", "--stub"}, 2, "--stub needs a value"},
      {{"help", "build"}, 0, "--jobs N"},
      // How the agent gets started under UAC, where the installation's author reads it.
      {{"help", "settings"}, 0, "runs \"AGENT.exe /REGISTER\""},
      {{"help", "settings"}, 0, "runs \"AGENT.exe /UNREGISTER\""},
      {{"build", "--jobs", "0", "--stub", "s", "-o", "o"}, 2, "--jobs 0: expected 1 to 256"},
      {{"build", "--jobs", "257", "--stub", "s", "-o", "o"}, 2, "--jobs 257: expected 1 to"},
      {{"build", "--jobs=two", "--stub", "s", "-o", "o"}, 2, "--jobs two: expected 1 to"},
      {{"verify", "/nonexistent/setup.exe"}, 1, "/nonexistent/setup.exe"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
  }
}

// Every command's own --help prints its help as "help COMMAND" does, a line at a time: a line
// break inside one printed line would come out escaped.
TEST_F(PackCli, CommandHelpIsPrintedLineByLine) {
  for (const char* command : {"build", "delta", "info", "list"}) {
    RunResult own = Run({command, "--help"});
    RunResult topic = Run({"help", command});
    EXPECT_EQ(own.status, 0) << command;
    EXPECT_EQ(own.out, topic.out) << command;
    EXPECT_EQ(own.out.find("\\x0a"), std::string::npos) << own.out;
  }
}

// Two builds differ only in their made-up token bytes: the chunks after the header blocks,
// every further volume and the trailers (without a checksum: the volumes are large) agree.
TEST_F(PackCli, ThreadsChangeNoByteOfTheChunksOrVolumes) {
  WriteAll(in / "sub" / "more.bin", RandomBytes(150000, 7));
  WriteAll(in / "text.txt", std::string(200000, 't'));
  auto build = [&](const std::string& name, const std::string& jobs) {
    std::string setup = (out / name).string();
    auto args = BuildArgs(setup);
    args.insert(args.end() - 1, {"--jobs", jobs, "--volume-size", "64K"});
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return setup;
  };
  std::string one = ReadAll(build("one.exe", "1")), four = ReadAll(build("four.exe", "4"));
  ASSERT_EQ(one.size(), four.size());
  TPackTrailer t = TrailerAtEnd(one);
  ASSERT_EQ(t.Checksum, NoChecksum);
  // Skips the two header blocks, each a 4-byte little-endian length and its body, since they hold
  // the made-up token bytes. Every byte after them must match between the one-job and four-job
  // builds.
  size_t chunks = t.PackageStart;
  for (int block = 0; block < 2; ++block) chunks += 4 + Le32At(one, chunks);
  EXPECT_TRUE(one.compare(chunks, std::string::npos, four, chunks) == 0);
  int volumes = 0;
  // Volumes from .002 on are compared whole until the next suffix is absent; the 64K volume size
  // must give at least two of them.
  for (int v = 2;; ++v, ++volumes) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%03d", v);
    if (!fs::exists(out / ("one.exe" + std::string(suffix)))) break;
    EXPECT_TRUE(ReadAll(out / ("one.exe" + std::string(suffix))) ==
                ReadAll(out / ("four.exe" + std::string(suffix))))
        << suffix;
  }
  EXPECT_GE(volumes, 2);
}

TEST_F(PackCli, ProgressLineOnlyWhereShownAndNotWithQuiet) {
  for (bool quiet : {false, true}) {
    std::vector<std::pair<std::string, bool>> shown;
    // Only the third callback receives progress text, with a flag marking the final update; the
    // other two discard their output.
    Console console{[](const std::string&) {}, [](const std::string&) {},
                    [&](const std::string& text, bool end) { shown.push_back({text, end}); }};
    auto args = BuildArgs((out / (quiet ? "q.exe" : "p.exe")).string());
    if (quiet) args.insert(args.end() - 1, "--quiet");
    ASSERT_EQ(RunPackTool(args, console), 0);
    if (quiet) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().second);
    // 12 + 3000 + 20000 + 0 bytes is 23012, or 22.5 KiB. Only the last update ends its line, and
    // it reports 100% of that total.
    EXPECT_EQ(shown.back().first.substr(0, 23), "22.5 of 22.5 KiB (100%)") << shown.back().first;
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_FALSE(shown[i].second);
  }
}
}  // namespace
