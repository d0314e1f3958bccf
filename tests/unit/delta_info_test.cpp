// info --delta: the information file's offer of deltas, and the deltas it refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack_run_util.h"
#include "delta/delta_records.h"
#include "pack_test_util.h"
#include "package/byte_source.h"
#include "package/delta_patch.h"
#include "util/ini_text.h"
#include "util/sha256.h"

namespace fs = std::filesystem;

namespace {

// Three setups are built that differ only in their random App.exe content. Deltas are made between
// them, and info is run with different sets of deltas. An accepted set must give a Delta section
// with one numbered entry per delta. A refused set must exit with status 1, name its reason on
// stderr and write no Product.info.
TEST(DeltaInfo, OffersEachDeltaAndRefusesWhatWouldNotRebuildTheUpdate) {
  // The process id in the directory name gives each test process its own folder, and remove_all
  // clears anything left by an earlier run.
  fs::path dir = fs::temp_directory_path() / ("ondrix_delta_info_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto P = [&](const std::string& name) { return (dir / name).string(); };
  WriteAll(dir / "stub.exe", FakeStub(2048));
  // Each setup gets its own payload directory holding only App.exe, with extra options appended
  // after the defaults; an ASSERT inside the lambda returns only from the lambda, not from the
  // test.
  auto build = [&](const std::string& name, const std::string& content,
                   std::vector<std::string> extra) {
    WriteAll(dir / ("payload_" + name) / "App.exe", content);
    std::vector<std::string> args = {"build", "--stub", P("stub.exe"), "-o", P(name), "--launch",
                                     "App.exe*", "--identity", "ACME-1", "--quiet",
                                     P("payload_" + name)};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(RunPack(args).status, 0) << name;
  };
  // Only Setup100 carries an agent and an info-file name, and it is the setup info is later given
  // as --agent-setup.
  build("Setup100.exe", RandomBytes(30000, 1),
        {"--create-agent", "--agent-name", "Agent.exe", "--info-file", "Product.info"});
  build("Setup101.exe", RandomBytes(30000, 2), {});
  build("Setup102.exe", RandomBytes(30000, 3), {});
  auto delta = [&](const std::string& from, const std::string& to, const std::string& out) {
    ASSERT_EQ(RunPack({"delta", "--from", P(from), "--to", P(to), "-o", P(out), "--quiet"}).status, 0);
  };
  // From100 and From101 both end in Setup102 from different bases, while Other.delta ends in
  // Setup101 and so belongs to another update.
  delta("Setup100.exe", "Setup102.exe", "From100.delta");
  delta("Setup101.exe", "Setup102.exe", "From101.delta");
  delta("Setup100.exe", "Setup101.exe", "Other.delta");
  // Cut.delta lacks the last ten bytes of a valid delta; Same100.delta is an exact copy, so
  // listing both offers two deltas from one base.
  std::string whole = ReadAll(dir / "From100.delta");
  WriteAll(dir / "Cut.delta", whole.substr(0, whole.size() - 10));
  WriteAll(dir / "Same100.delta", whole);
  {
    // The right header, then records that inflate far past what the update could need: a few
    // kilobytes that would be read on and on.
    MemorySource source(whole);
    TDeltaHeader header;
    size_t headerBytes = 0;
    // Only the parsed header is reused, so the forged file opens with From100's header;
    // headerBytes is filled but not needed here.
    ASSERT_EQ(ReadDeltaHeader(source, header, headerBytes), DeltaError::None);
    DeltaRecords endless;
    // 24u << 20 is 25,165,824 zero bytes in one literal record, while the update packs a
    // 30000-byte payload.
    endless.Literal(std::string(24u << 20, '\0'));
    WriteAll(dir / "Endless.delta", FinishDelta(header, std::move(endless)));
  }
  // info always targets Setup102 with Setup100 as the agent setup; each delta adds one --delta
  // pair in the order given, which fixes the entry numbers checked below.
  auto info = [&](std::vector<std::string> deltas) {
    std::vector<std::string> args = {"info", "-o", P("Product.info"), "--agent-setup",
                                     P("Setup100.exe"), "--update", P("Setup102.exe"),
                                     "--location", "https://example.com/u", "--version", "102"};
    for (const std::string& d : deltas) args.insert(args.end(), {"--delta", P(d)});
    return RunPack(args);
  };

  // Entries are numbered from 1 in argument order, each keyed by the SHA-256 hex of the setup its
  // delta starts from.
  RunResult ok = info({"From100.delta", "From101.delta"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  TIniText ini(ReadAll(dir / "Product.info"));
  auto hex = [&](const std::string& name) { return HexDigest(Sha256Of(ReadAll(dir / name))); };
  EXPECT_EQ(ini.Read("Delta", "UpdateSHA256", ""), hex("Setup102.exe"));
  EXPECT_EQ(ini.Read("Delta", "Deltas", ""), "2");
  EXPECT_EQ(ini.Read("Delta", "BaseSHA256_1", ""), hex("Setup100.exe"));
  EXPECT_EQ(ini.Read("Delta", "NameOfDeltaFile_1", ""), "From100.delta");
  // The recorded size is the delta file's byte count, here whole.size().
  EXPECT_EQ(ini.Read("Delta", "SizeOfDeltaFile_1", ""), std::to_string(whole.size()));
  EXPECT_EQ(ini.Read("Delta", "BaseSHA256_2", ""), hex("Setup101.exe"));
  EXPECT_EQ(ini.Read("Delta", "NameOfDeltaFile_2", ""), "From101.delta");
  EXPECT_EQ(ini.Read("NewSetup", "SizeOfUpdateFile", ""),
            std::to_string(fs::file_size(dir / "Setup102.exe")));

  // explain --base: the delta from that base and its size, or why there is none.
  ASSERT_EQ(RunPack({"settings", "-o", P("Product.original"), "--version", "100"}).status, 0);
  // Only explain's standard output is returned, and the checks search it for fixed phrases.
  auto explain = [&](const std::string& base) {
    return RunPack({"explain", "--settings", P("Product.original"), "--info", P("Product.info"),
                    "--update", P("Setup102.exe"), "--base", P(base)})
        .out;
  };
  // full is the update's size in bytes, the figure explain sets against the delta's size.
  const std::string full = std::to_string(fs::file_size(dir / "Setup102.exe"));
  EXPECT_NE(explain("Setup100.exe").find("has the delta From100.delta, " +
                                         std::to_string(whole.size()) +
                                         " bytes instead of the full update's " + full),
            std::string::npos);
  EXPECT_NE(explain("Setup100.exe").find("rebuilds the update from the two"), std::string::npos);
  // The cycle it describes downloads that delta, the full update only when a step fails.
  EXPECT_NE(explain("Setup100.exe").find("downloads the delta https://example.com/u/From100"),
            std::string::npos);
  // Setup102 is the update itself; no listed delta starts from it, so no delta download may be
  // described.
  EXPECT_EQ(explain("Setup102.exe").find("downloads the delta"), std::string::npos);
  EXPECT_NE(explain("Setup102.exe").find("none of the 2 deltas offered starts from this base"),
            std::string::npos);
  // Rerunning info with no --delta rewrites Product.info without entries, and the same base must
  // then be told it gets the full update.
  ASSERT_EQ(info({}).status, 0);
  EXPECT_NE(explain("Setup100.exe").find("offers no deltas"), std::string::npos);
  EXPECT_NE(explain("Setup100.exe").find("downloads the full update."), std::string::npos);
  // Removing the file lets each refusal case check that a failed info run writes nothing.
  fs::remove(dir / "Product.info");

  struct Case {
    std::vector<std::string> deltas;
    const char* says;
  };
  const Case cases[] = {
      {{"Other.delta"}, "made for another update"},
      {{"Cut.delta"}, "cut short"},
      {{"Setup101.exe"}, "not a delta"},
      {{"From100.delta", "Same100.delta"}, "same base"},
      {{"Endless.delta"}, "damaged"},
  };
  for (const Case& c : cases) {
    RunResult bad = info(c.deltas);
    EXPECT_EQ(bad.status, 1) << c.says;
    EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "Product.info")) << c.says;
  }
  fs::remove_all(dir);
}

TEST(DeltaInfo, ExplainSaysADeltaFarSmallerThanTheUpdateIsThere) {
  // 300 KB of which one byte changes: the delta is a fraction of a percent of the update, and
  // explain must not call its share 0%.
  fs::path dir = fs::temp_directory_path() / ("ondrix_delta_share_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto P = [&](const std::string& name) { return (dir / name).string(); };
  WriteAll(dir / "stub.exe", FakeStub(2048));
  std::string content = RandomBytes(300000, 7);
  for (const char* name : {"Setup100.exe", "Setup101.exe"}) {
    WriteAll(dir / ("payload_" + std::string(name)) / "App.exe", content);
    ASSERT_EQ(RunPack({"build", "--stub", P("stub.exe"), "-o", P(name), "--launch", "App.exe*",
                       "--identity", "ACME-1", "--quiet", "--create-agent", "--agent-name",
                       "Agent.exe", "--info-file", "Product.info",
                       P("payload_" + std::string(name))})
                  .status,
              0);
    // Flipping one byte with XOR 0x5A after the first build makes Setup101's payload differ from
    // Setup100's in a single byte.
    content[150000] ^= 0x5A;
  }
  ASSERT_EQ(RunPack({"delta", "--from", P("Setup100.exe"), "--to", P("Setup101.exe"), "-o",
                     P("From100.delta"), "--quiet"})
                .status,
            0);
  ASSERT_EQ(RunPack({"info", "-o", P("Product.info"), "--agent-setup", P("Setup100.exe"),
                     "--update", P("Setup101.exe"), "--location", "https://example.com/u",
                     "--version", "101", "--delta", P("From100.delta")})
                .status,
            0);
  ASSERT_EQ(RunPack({"settings", "-o", P("Product.original"), "--version", "100"}).status, 0);
  const std::string out =
      RunPack({"explain", "--settings", P("Product.original"), "--info", P("Product.info"),
               "--update", P("Setup101.exe"), "--base", P("Setup100.exe")})
          .out;
  EXPECT_NE(out.find("has the delta From100.delta"), std::string::npos) << out;
  // The share must read "(under 1%)" rather than being rounded down to "(0%)".
  EXPECT_NE(out.find(" (under 1%)"), std::string::npos) << out;
  EXPECT_EQ(out.find("(0%)"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
