// The delta builder's view of a setup's chunks: each record read whole, appended behind other
// bytes, or only summed up (size and content digest) gives the same content, in every chunk
// form; a chunk that does not inflate gives nothing and leaves what was there.
#include <gtest/gtest.h>

#include <string>

#include "delta/chunk_match.h"
#include "delta/setup_layout.h"
#include "pack_test_util.h"
#include "package/package_writer.h"

namespace {
std::string OneFileSetup(const std::string& content, int level, bool rawStore) {
  PackageLayout layout;
  layout.LangBlock = "[*]\r\n";
  layout.ConfigBlock = "config";
  layout.Level = level;
  layout.RawStore = rawStore;
  MemoryVolumes out;
  PackageWriter writer(out, layout);
  EXPECT_TRUE(writer.Begin(FakeStub(4096)));
  EXPECT_TRUE(writer.AddChunk("notes.txt", 0x20, content));
  EXPECT_TRUE(writer.Finish());
  return out.Volumes.at(0);
}
}  // namespace

TEST(SetupLayout, RecordsReadWholeAppendedOrSummedUpAgree) {
  std::string content = RandomBytes(70000, 51) + std::string(200000, 'z');
  struct Case {
    const char* name;
    int level;
    bool rawStore;
  };
  for (const Case& c : {Case{"deflated", 9, false}, Case{"stored in zlib", 0, false},
                        Case{"raw", 0, true}}) {
    const std::string setup = OneFileSetup(content, c.level, c.rawStore);
    SetupLayout layout;
    std::string error;
    ASSERT_TRUE(ReadSetupLayout(setup, "--from", layout, error)) << c.name << ": " << error;
    ASSERT_EQ(layout.Chunks.size(), 1u) << c.name;
    const SetupChunk& chunk = layout.Chunks[0];
    EXPECT_EQ(chunk.Word > 0, !c.rawStore) << c.name;

    std::string record;
    ASSERT_TRUE(ChunkRecord(setup, chunk, record)) << c.name;
    EXPECT_TRUE(RecordContent(record) == content) << c.name;
    EXPECT_EQ(RecordName(record), "notes.txt") << c.name;
    std::string appended = "before";
    ASSERT_TRUE(AppendChunkRecord(setup, chunk, appended)) << c.name;
    EXPECT_TRUE(appended == "before" + record) << c.name;
    RecordSummary summary;
    ASSERT_TRUE(SummarizeChunkRecord(setup, chunk, summary)) << c.name;
    EXPECT_EQ(summary.Size, record.size()) << c.name;
    EXPECT_EQ(summary.Content, Sha256Of(content)) << c.name;

    if (c.rawStore) continue;  // raw bytes are what they are
    std::string damaged = setup;
    damaged[size_t(chunk.Offset + 4 + chunk.Size / 2)] ^= 0x40;
    std::string kept = "kept";
    EXPECT_FALSE(AppendChunkRecord(damaged, chunk, kept)) << c.name;
    EXPECT_EQ(kept, "kept") << c.name;
    EXPECT_FALSE(SummarizeChunkRecord(damaged, chunk, summary)) << c.name;
    EXPECT_FALSE(ChunkRecord(damaged, chunk, record)) << c.name;
  }
}
