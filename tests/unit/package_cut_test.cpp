// A setup cut short at every byte, read and walked from memory as the extraction walks it: no
// crash, and either the package is refused or every file record that comes out is whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack_test_util.h"
#include "package/chunk.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/volume_walk.h"

namespace {

struct Walked {
  bool packageOk = false;
  bool walkOk = false;
  bool inflateError = false;
  std::vector<std::string> records;
};

Walked WalkBytes(const std::string& bytes) {
  Walked w;
  MemorySource source(bytes);
  TGFileInfo info(source);  // the reader must cope with any cut as well
  TVolumeCheck volume = CheckVolume(source);
  w.packageOk = volume.PackageOk;
  if (!w.packageOk || volume.Trailer.Magic != PackageMagic) return w;
  TChunkCursor cursor;
  EZLibError error;
  w.walkOk = WalkFileChunks(source, volume, cursor, {},
                            [&](std::string& record) { w.records.push_back(record); }, error);
  w.inflateError = bool(error);
  return w;
}

class PackageCut : public ::testing::Test {
protected:
  void SetUp() override {
    // Compressed, stored as zlib streams, and stored raw (no check of its own).
    for (int form : {9, 0, -1}) {
      MemoryVolumes out;
      PackageLayout layout;
      layout.LangBlock = "|English|s1=Files|";
      layout.ConfigBlock = "|http:|a.info|agent.exe|tok|0|";
      layout.Level = form < 0 ? 0 : form;
      layout.RawStore = form < 0;
      PackageWriter writer(out, layout);
      ASSERT_TRUE(writer.Begin(FakeStub(600)));
      ASSERT_TRUE(writer.AddChunk("Engine.exe* /X", 0x58676DAF, "engine"));
      ASSERT_TRUE(writer.AddChunk("data\\a.bin", 1, RandomBytes(300, 1)));
      ASSERT_TRUE(writer.AddChunk("b.txt", 2, std::string(200, 'b')));
      ASSERT_TRUE(writer.Finish()) << writer.Error();
      ASSERT_EQ(out.Volumes.size(), 1u);
      setups_.push_back(out.Volumes[0]);
    }
  }

  // Every record must be one of the whole setup's records, in the same order.
  void ExpectWholeRecords(const Walked& cut, const Walked& whole, const std::string& what) {
    ASSERT_LE(cut.records.size(), whole.records.size()) << what;
    for (size_t i = 0; i < cut.records.size(); ++i)
      EXPECT_EQ(cut.records[i], whole.records[i]) << what << ", record " << i;
  }

  std::vector<std::string> setups_;
};

TEST_F(PackageCut, WholeSetupGivesEveryFile) {
  for (const std::string& setup : setups_) {
    Walked whole = WalkBytes(setup);
    ASSERT_TRUE(whole.packageOk && whole.walkOk);
    ASSERT_EQ(whole.records.size(), 3u);
    std::string header, content;
    SplitRecord(whole.records[1], header, content);
    EXPECT_EQ(content, RandomBytes(300, 1));
  }
}

TEST_F(PackageCut, EveryCutIsRefusedOrGivesWholeFiles) {
  for (const std::string& setup : setups_) {
    const Walked whole = WalkBytes(setup);
    for (size_t n = 0; n < setup.size(); ++n) {
      const Walked cut = WalkBytes(setup.substr(0, n));
      ExpectWholeRecords(cut, whole, "cut at " + std::to_string(n));
    }
  }
}

// A volume that lost bytes before its trailer, the trailer kept: the checksum refuses it; with
// no checksum kept (as in large setups), the walk stops at the first chunk that no longer fits
// instead of taking the trailer's bytes for file content.
TEST_F(PackageCut, LostBytesBeforeTheTrailer) {
  for (const std::string& setup : setups_) {
    const Walked whole = WalkBytes(setup);
    const std::string trailer = setup.substr(setup.size() - TrailerBytes);
    TPackTrailer t = TrailerAtEnd(setup);
    t.Checksum = NoChecksum;
    auto encoded = EncodeTrailer(t);
    const std::string unchecked(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    for (size_t n = 0; n + TrailerBytes < setup.size(); ++n) {
      std::string head = setup.substr(0, n);
      // The executable's PackageEnd would point past the shorter file and hide the trailer.
      if (head.size() >= PackageEndLowOffset + 4) head.replace(PackageEndHighOffset, 8, 8, '\0');
      const std::string what = "kept " + std::to_string(n);
      EXPECT_TRUE(WalkBytes(head + trailer).records.empty()) << what;
      ExpectWholeRecords(WalkBytes(head + unchecked), whole, what);
    }
  }
}

}  // namespace
