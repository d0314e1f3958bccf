// Deltas between setups made by the package writer: each rebuilds its NEW exactly, and takes
// the cheap way for each chunk where there is one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "delta/bsdiff.h"
#include "delta/delta_builder.h"
#include "delta/setup_layout.h"
#include "delta_test_util.h"
#include "pack_run_util.h"
#include "pack_test_util.h"
#include "package/package_writer.h"

namespace {
struct File {
  std::string Name, Content;
};

// Text that compresses, the same for the same seed.
std::string Words(size_t count, unsigned seed) {
  static const char* const words[] = {"alpha ", "beta ", "gamma ", "delta ", "sigma ", "omega "};
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < count) s += words[gen() % 6];
  return s.substr(0, count);
}

// Text of hex digits: it deflates to about half, and is not as repetitive as words.
std::string HexText(size_t count, unsigned seed) {
  std::string s = RandomBytes(count, seed);
  for (char& c : s) c = "0123456789abcdef"[uint8_t(c) & 15];
  return s;
}

std::string Edited(std::string s, size_t at, const std::string& text) {
  return s.replace(at, text.size(), text);
}

// A one-file setup; files larger than the chunk size (64 KiB unless given) go in several
// chunks, as the builder splits them.
std::string SetupFile(const std::vector<File>& files, int level, bool rawStore = false,
                  const std::string& stub = FakeStub(4096), const std::string& table = "",
                  size_t chunkSize = 65536) {
  PackageLayout layout;
  layout.LangBlock = "[*]\r\n";
  layout.ConfigBlock = "config";
  layout.Level = level;
  layout.RawStore = rawStore;
  MemoryVolumes out;
  PackageWriter writer(out, layout);
  EXPECT_TRUE(writer.Begin(stub));
  for (const File& f : files)
    for (size_t at = 0; at == 0 || at < f.Content.size(); at += chunkSize)
      EXPECT_TRUE(
          writer.AddChunk(f.Name, 0x5A5A5A5A, std::string_view(f.Content).substr(at, chunkSize)));
  EXPECT_TRUE(writer.Finish());
  std::string setup = out.Volumes.at(0);
  if (!table.empty()) {  // as a signature is appended: PackageEnd set, the table 8-aligned
    PutPackageEnd(setup, setup.size());
    setup.resize((setup.size() + 7) / 8 * 8, '\0');
    setup += table;
  }
  return setup;
}

struct Made {
  std::string Delta;
  DeltaStats Stats;
};

Made Delta(const std::string& oldFile, const std::string& newFile, int jobs = 2) {
  Made m;
  std::string error;
  EXPECT_TRUE(MakeDelta(oldFile, newFile, {jobs, {}}, m.Delta, m.Stats, error)) << error;
  return m;
}

// media.bin: a random file the same in both releases, in five chunks that are copied.
const std::string App = Words(150000, 1), Lib = RandomBytes(100000, 2), Doc = Words(20000, 3),
                  Media = RandomBytes(300000, 15);
const std::vector<File> OldFiles = {{"app.exe", App}, {"lib.dll", Lib}, {"doc.txt", Doc},
                                    {"old.txt", Words(3000, 4)}, {"media.bin", Media}};
// app.exe changed in its second chunk, lib.dll in one byte, doc.txt unchanged, old.txt removed
// and its content back as moved.txt, new.txt added.
const std::vector<File> NewFiles = {{"app.exe", Edited(App, 70000, "CHANGED in the middle")},
                                    {"lib.dll", Edited(Lib, 5000, "!")},
                                    {"doc.txt", Doc},
                                    {"moved.txt", Words(3000, 4)},
                                    {"new.txt", Words(5000, 5)},
                                    {"media.bin", Media}};

// Pairs with changed, added, removed, renamed and unchanged files, in every chunk form and with
// a certificate table, rebuild exactly; unchanged chunks are copied, changed ones patched, and
// the delta is a small part of the setup.
TEST(DeltaBuilder, PairsRebuildTheUpdateExactly) {
  std::string otherStub = FakeStub(4096);
  otherStub[3000] = 'Q';
  struct Case {
    const char* name;
    std::string oldFile, newFile;
    size_t mostBytes;
    int gaveUp = 0;
  };
  const Case cases[] = {
      {"compressed", SetupFile(OldFiles, 9), SetupFile(NewFiles, 9), 3000},
      {"level 6 against level 9", SetupFile(OldFiles, 9), SetupFile(NewFiles, 6), 3000},
      {"stored in zlib", SetupFile(OldFiles, 0), SetupFile(NewFiles, 0), 3000},
      {"raw stored", SetupFile(OldFiles, 0, true), SetupFile(NewFiles, 0, true), 3000},
      {"signed", SetupFile(OldFiles, 9, false, FakeStub(4096), RandomBytes(3000, 6)),
       SetupFile(NewFiles, 9, false, otherStub, RandomBytes(3100, 7)), 10000},
      {"unsigned to signed", SetupFile(OldFiles, 9), SetupFile(NewFiles, 9, false, otherStub,
                                                        RandomBytes(2000, 8)), 6000},
      {"nothing changed", SetupFile(OldFiles, 9), SetupFile(OldFiles, 9), 400},
      {"from a setup without files", SetupFile({}, 9), SetupFile(NewFiles, 9), 600000},
  };
  for (const Case& c : cases) {
    Made m = Delta(c.oldFile, c.newFile);
    Rebuilt r = Rebuild(m.Delta, c.oldFile);
    EXPECT_EQ(r.Error, DeltaError::None) << c.name << ": " << DeltaErrorText(r.Error);
    EXPECT_TRUE(r.Bytes == c.newFile) << c.name;
    EXPECT_LE(m.Delta.size(), c.mostBytes) << c.name;
    EXPECT_EQ(m.Stats.NotReflated, 0) << c.name;
    EXPECT_EQ(m.Stats.GaveUp, c.gaveUp) << c.name;
  }
  Made compressed = Delta(SetupFile(OldFiles, 9), SetupFile(NewFiles, 9));
  // app.exe's first and third chunks, lib.dll's second, doc.txt and media.bin's five are the
  // same bytes; app.exe's middle chunk, lib.dll's first and moved.txt (from old.txt's content)
  // are patched; new.txt is like nothing in the base and goes in as it is.
  EXPECT_EQ(compressed.Stats.Copied, 9);
  EXPECT_EQ(compressed.Stats.Rechunked, 3);
  EXPECT_EQ(compressed.Stats.Literal, 1);
  EXPECT_EQ(compressed.Stats.Unlike, 1);
}

// The launch marker moving to another file changes the records' headers, not what the files
// are: each chunk is still patched from the same piece of the same file.
TEST(DeltaBuilder, LaunchMarkerDoesNotHideTheSameFile) {
  std::vector<File> launched = NewFiles;
  launched[0].Name = "app.exe* /S";
  std::string oldFile = SetupFile(OldFiles, 9), newFile = SetupFile(launched, 9);
  Made m = Delta(oldFile, newFile);
  EXPECT_EQ(m.Stats.Rechunked, 5);  // app.exe's three chunks, lib.dll's first, moved.txt
  EXPECT_EQ(m.Stats.Unlike, 1);     // new.txt
  EXPECT_LT(m.Delta.size(), 4000u);
  Rebuilt r = Rebuild(m.Delta, oldFile);
  EXPECT_TRUE(r.Error == DeltaError::None && r.Bytes == newFile);
}

// A file the base does not have is diffed against several old contents at once: one made of
// two old files is patched from both, for a few hundred bytes. (The base's random file gives
// the memory budget, five times the base, room for the two; in the update, its chunks of the
// full 64 KiB let the agent hold both.)
TEST(DeltaBuilder, NewFileIsPatchedFromSeveralOldOnes) {
  const std::string a = Words(30000, 11), b = RandomBytes(30000, 12), pad = RandomBytes(200000, 14);
  std::string oldFile = SetupFile(
      {{"a.dat", a}, {"b.dat", b}, {"c.txt", Words(20000, 13)}, {"pad.bin", pad}}, 9);
  std::string newFile = SetupFile({{"a.dat", a}, {"joined.dat", b + "--" + a}, {"pad.bin", pad}}, 9);
  Made m = Delta(oldFile, newFile);
  EXPECT_EQ(m.Stats.Copied, 5);  // a.dat and pad.bin's four chunks
  EXPECT_EQ(m.Stats.Rechunked, 1);
  EXPECT_LT(m.Delta.size(), 1500u);
  Rebuilt r = Rebuild(m.Delta, oldFile);
  EXPECT_TRUE(r.Error == DeltaError::None && r.Bytes == newFile);
}

// The inflated records of a setup's chunks by offset, and the largest of them.
struct RecordSizes {
  std::map<uint64_t, uint64_t> ByOffset;
  uint64_t Largest = 0;
};
RecordSizes RecordsOf(const std::string& setup) {
  RecordSizes sizes;
  SetupLayout layout;
  std::string error, record;
  EXPECT_TRUE(ReadSetupLayout(setup, "setup", layout, error)) << error;
  for (const SetupChunk& c : layout.Chunks) {
    EXPECT_TRUE(ChunkRecord(setup, c, record));
    sizes.ByOffset[c.Offset] = record.size();
    sizes.Largest = std::max<uint64_t>(sizes.Largest, record.size());
  }
  return sizes;
}

// The patcher holds all the old contents a chunk is patched from at once: whatever the base
// offers, they come together to no more than the update's largest chunk (and room for their
// headers), so that the agent's memory stays within its chunk size. The most similar are taken first: the same piece of a
// renamed file, not the first pieces of it.
TEST(DeltaBuilder, SourcesOfAChunkStayWithinTheLargestChunk) {
  std::vector<File> libraries;
  for (int i = 0; i < 10; ++i)
    libraries.push_back({"lib" + std::to_string(i) + ".dll", HexText(20000, 60 + i)});
  const File pad{"pad.bin", RandomBytes(200000, 70)};  // chunks of the full 64 KiB
  std::vector<File> withPad = libraries;
  withPad.push_back(pad);
  const std::string big = HexText(1 << 20, 71);
  std::string grown = Edited(big, 300000, "one line changed");
  grown.insert(500000, Words(5000, 72));
  struct Case {
    const char* name;
    std::string oldFile, newFile;
    size_t mostBytes;  // of the delta
  };
  const Case cases[] = {
      // Ten old libraries of the new one's extension, together far more than a chunk; the
      // new one is lib7.dll's content, though its name is nearest lib1.dll's.
      {"new file among many like it", SetupFile(withPad, 9),
       SetupFile({libraries[0], pad, {"lib10.dll", Edited(libraries[7].Content, 5000, "new")}}, 9),
       3000},
      // A large file under a new name: each piece of it from the same piece of the old one.
      {"large renamed file", SetupFile({{"big-1.2.dat", big}}, 9),
       SetupFile({{"big-1.3.dat", grown}}, 9), 40000},
      // The base's chunks are larger than any of the update's: none is held whole.
      {"base of larger chunks", SetupFile({{"big.dat", big}}, 9, false, FakeStub(4096), "", 1 << 20),
       SetupFile({{"big.dat", grown}}, 9), 1200000},
  };
  for (const Case& c : cases) {
    Made m = Delta(c.oldFile, c.newFile);
    const RecordSizes oldRecords = RecordsOf(c.oldFile);
    const uint64_t largest = RecordsOf(c.newFile).Largest;
    const auto sources = RechunkSources(m.Delta);
    EXPECT_EQ(sources.size(), size_t(m.Stats.Rechunked)) << c.name;
    for (const auto& offsets : sources) {
      EXPECT_FALSE(offsets.empty()) << c.name;
      uint64_t held = 0;
      for (const TRechunkSource& s : offsets) {
        EXPECT_LE(s.Start + s.Length, oldRecords.ByOffset.at(s.Offset)) << c.name;
        held += s.Length;
      }
      EXPECT_LE(held, largest + 4096) << c.name;
    }
    EXPECT_LE(m.Delta.size(), c.mostBytes) << c.name;
    Rebuilt r = Rebuild(m.Delta, c.oldFile);
    EXPECT_EQ(r.Error, DeltaError::None) << c.name << ": " << DeltaErrorText(r.Error);
    EXPECT_TRUE(r.Bytes == c.newFile) << c.name;
    EXPECT_EQ(Delta(c.oldFile, c.newFile, 1).Delta, m.Delta) << c.name;
  }
}

// A chunk deflated with parameters other than the builder's cannot be rebuilt by deflating its
// content again: it goes in as its bytes, and the delta still rebuilds the update.
TEST(DeltaBuilder, ChunkThatDoesNotDeflateAlikeGoesInAsBytes) {
  std::string oldFile = SetupFile(OldFiles, 9);
  const std::string content = Edited(Lib.substr(0, 60000), 100, "?");  // one chunk
  std::string record = FileRecord("lib.dll", 0x5A5A5A5A, content);
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_FILTERED), Z_OK);
  std::string body(deflateBound(&z, uLong(record.size())) + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(record.data());
  z.avail_in = uInt(record.size());
  z.next_out = reinterpret_cast<Bytef*>(body.data());
  z.avail_out = uInt(body.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  body.resize(z.total_out);
  deflateEnd(&z);
  std::string again;
  ASSERT_FALSE(CompressChunk(record, 9, again));
  ASSERT_NE(again, body);
  // The writer's setup with lib.dll's chunk swapped for this one.
  std::string newFile = SetupFile({{"lib.dll", content}}, 9);
  std::vector<RawChunk> chunks;
  TPackTrailer trailer = TrailerAtEnd(newFile);
  size_t firstChunk = trailer.PackageStart;
  for (int i = 0; i < trailer.BlockCount; ++i) firstChunk += 4 + Le32At(newFile, firstChunk);
  ASSERT_TRUE(WalkChunks(newFile, firstChunk, chunks));
  ASSERT_EQ(chunks.size(), 1u);
  std::string word(4, '\0');
  PutLe32(reinterpret_cast<uint8_t*>(word.data()), uint32_t(body.size()));
  newFile = newFile.substr(0, firstChunk) + word + body +
            newFile.substr(firstChunk + 4 + chunks[0].Body.size());
  PutPackageEnd(newFile, newFile.size());
  Made m = Delta(oldFile, newFile);
  EXPECT_EQ(m.Stats.NotReflated, 1);
  EXPECT_EQ(m.Stats.Literal, 1);
  Rebuilt r = Rebuild(m.Delta, oldFile);
  EXPECT_EQ(r.Error, DeltaError::None) << DeltaErrorText(r.Error);
  EXPECT_TRUE(r.Bytes == newFile);
}

// The threads share out the chunks in no fixed order; the delta is the same for any number.
TEST(DeltaBuilder, SameDeltaWhateverTheJobs) {
  std::string oldFile = SetupFile(OldFiles, 9), newFile = SetupFile(NewFiles, 9);
  std::string one = Delta(oldFile, newFile, 1).Delta;
  EXPECT_EQ(Delta(oldFile, newFile, 3).Delta, one);
  EXPECT_EQ(Delta(oldFile, newFile, 8).Delta, one);
}

// A chunk whose content inflates to more than the memory the builder allows for the base's
// size (two mebibytes of text in one chunk): its suffix sort covers windows of the old
// content. The chunk is still patched for a few kilobytes, with content that an insertion
// moved found, and the delta is the same for any number of jobs.
TEST(DeltaBuilder, LargeChunkIsPatchedThroughWindowsOfTheOldContent) {
  const std::string text = HexText(2 << 20, 41);
  std::string edited = Edited(text, 200000, "a changed line").substr(0, 1 << 20) +
                       Words(3000, 42) + text.substr(1 << 20);
  for (size_t at = 1200000; at < edited.size(); at += 300000) edited = Edited(edited, at, "!!");
  const std::string oldFile = SetupFile({{"big.txt", text}}, 9, false, FakeStub(4096), "", 4 << 20);
  const std::string newFile =
      SetupFile({{"big.txt", edited}}, 9, false, FakeStub(4096), "", 4 << 20);
  // The whole diff would hold the suffix array and both contents: more than 4 times the base.
  ASSERT_GT(7 * text.size(), 4 * oldFile.size());
  Made m = Delta(oldFile, newFile, 1);
  EXPECT_EQ(m.Stats.Rechunked, 1);
  EXPECT_EQ(m.Stats.Windowed, 1);
  EXPECT_EQ(m.Stats.GaveUp, 0);
  EXPECT_LE(m.Delta.size(), 8000u);
  Rebuilt r = Rebuild(m.Delta, oldFile);
  EXPECT_EQ(r.Error, DeltaError::None) << DeltaErrorText(r.Error);
  EXPECT_TRUE(r.Bytes == newFile);
  EXPECT_EQ(Delta(oldFile, newFile, 3).Delta, m.Delta);
}

// Inputs on which the scan would take quadratic time stop at the work cap and go in as extra
// bytes, still rebuilding exactly; ordinary inputs stay far below it.
TEST(DeltaBuilder, WorkCapStopsPathologicalDiffs) {
  std::string oldBytes(200000, 'a');
  std::string newBytes = oldBytes;
  for (size_t i = 0; i < newBytes.size(); i += 7) newBytes[i] = 'b';
  DiffStats stats;
  std::string controls = BsDiff(oldBytes, newBytes, &stats, 1, 0);
  EXPECT_TRUE(stats.GaveUp);
  DeltaRecords records;
  records.Diff(0, oldBytes.size(), newBytes.size(), controls);
  Rebuilt r = Rebuild(FinishDelta(HeaderFor(oldBytes, newBytes), records), oldBytes);
  EXPECT_TRUE(r.Error == DeltaError::None && r.Bytes == newBytes);
  BsDiff(App, Edited(App, 100, "x"), &stats);
  EXPECT_FALSE(stats.GaveUp);
  EXPECT_GT(stats.Matched, App.size() - 1000);
}

// The command: writes a delta that rebuilds NEW, refuses volume sets and files without a
// package with one line, and leaves nothing behind when it refuses.
TEST(DeltaCommand, WritesADeltaOrRefusesInOneLine) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("ondrix_delta_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string oldFile = SetupFile(OldFiles, 9), newFile = SetupFile(NewFiles, 9);
  WriteAll(dir / "old.exe", oldFile);
  WriteAll(dir / "new.exe", newFile);
  WriteAll(dir / "plain.bin", RandomBytes(5000, 9));
  WriteAll(dir / "stub.exe", FakeStub(4096));
  WriteAll(dir / "in" / "big.bin", RandomBytes(20000, 10));
  auto path = [&](const char* name) { return (dir / name).string(); };
  ASSERT_EQ(RunPack({"build", "--stub", path("stub.exe"), "-o", path("vol.exe"), "--launch",
                     "big.bin*", "--identity", "X", "--volume-size", "8K", "--quiet",
                     path("in")}).status, 0);

  RunResult ok = RunPack({"delta", "--from", path("old.exe"), "--to", path("new.exe"), "-o",
                          path("u.delta"), "--jobs", "2", "--quiet"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("u.delta: "), std::string::npos) << ok.out;
  Rebuilt r = Rebuild(ReadAll(dir / "u.delta"), oldFile);
  EXPECT_TRUE(r.Error == DeltaError::None && r.Bytes == newFile);

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"--from", path("vol.exe"), "--to", path("new.exe")}, 1, "volume set"},
      {{"--from", path("old.exe"), "--to", path("vol.exe")}, 1, "volume set"},
      {{"--from", path("plain.bin"), "--to", path("new.exe")}, 1, "not a setup file"},
      {{"--from", path("missing.exe"), "--to", path("new.exe")}, 1, "missing.exe"},
      {{"--to", path("new.exe")}, 2, "--from is required"},
      {{"--from", path("old.exe"), "--to", path("new.exe"), "--jobs", "0"}, 2, "--jobs 0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"delta", "-o", path("bad.delta")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult bad = RunPack(args);
    EXPECT_EQ(bad.status, c.status) << c.says;
    EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "bad.delta")) << c.says;
  }
  fs::remove_all(dir);
}

}  // namespace
