// The list of later volumes in volume 1: its record, and the writer that fills it in.
#include "package/volume_list.h"

#include <gtest/gtest.h>

#include "package/chunk.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "pack_test_util.h"

namespace {

VolumeDigest Entry(uint64_t size, char fill) {
  VolumeDigest v;
  v.Size = size;
  v.Digest.fill(uint8_t(fill));
  return v;
}

TEST(VolumeList, RecordReadsBackAndOtherRecordsAreNoList) {
  const std::vector<VolumeDigest> list = {Entry(5, 'a'), Entry(uint64_t(1) << 33 | 7, 'b')};
  const std::string record = VolumeListRecord(list, 4);
  EXPECT_EQ(record.size(), VolumeListRecordSize(4));
  EXPECT_EQ(record[0], '\0');  // an empty file header: older readers skip it
  std::vector<VolumeDigest> read;
  EXPECT_EQ(ParseVolumeList(record, read), TVolumeList::List);
  EXPECT_EQ(read, list);
  EXPECT_EQ(VolumeListRecord(list, 1), "");  // no room: refused, never cut

  struct Case {
    std::string record;
    TVolumeList expected;
  } cases[] = {
      {FileRecord("a.txt", 0, "x"), TVolumeList::None},
      {std::string("\0other", 6), TVolumeList::None},
      {"", TVolumeList::None},
      {record.substr(0, 12), TVolumeList::Malformed},            // count cut off
      {record.substr(0, 15 + 40), TVolumeList::Malformed},       // two entries said, one there
      {VolumeListRecord({}, 0), TVolumeList::List},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVolumeList(c.record, read), c.expected) << c.record;
}

TEST(VolumeList, BoundCoversEveryLaterVolume) {
  // Room of 1000 bytes per volume: head 500 and 3000 bytes of chunks can fill at most
  // (500 + 6000) / 926 = 7 later volumes; fewer when there are fewer chunks.
  EXPECT_EQ(LaterVolumesBound(500, 3000, 100, 1000), 7u);
  EXPECT_EQ(LaterVolumesBound(500, 3000, 3, 1000), 3u);
  EXPECT_EQ(LaterVolumesBound(500, 3000, 100, 0), 100u);
}

// A set written with the list: volume 1 names every later volume's size and SHA-256, and its
// own checksum and trailer still hold.
TEST(VolumeList, WriterListsEveryLaterVolume) {
  for (uint64_t volumeSize : {3000u, 4500u, 9000u}) {
    SCOPED_TRACE(volumeSize);
    MemoryVolumes out;
    PackageLayout layout;
    layout.LangBlock = EncodeLanguageBlock({{"English", {{"s0", "Demo"}}}});
    layout.ConfigBlock = EncodeConfigBlock({});
    layout.Level = 0;
    layout.MaxVolumeSize = volumeSize;
    layout.VolumeList = true;
    std::vector<std::string> pieces;
    for (int i = 0; i < 12; ++i) pieces.push_back(RandomBytes(300 + 40 * i, i));
    layout.ChunkCount = pieces.size();
    for (const std::string& p : pieces) layout.ChunkBytesBound += ChunkBytesBound(p.size() + 40);
    PackageWriter w(out, layout);
    ASSERT_TRUE(w.Begin(FakeStub(1500))) << w.Error();
    for (size_t i = 0; i < pieces.size(); ++i)
      ASSERT_TRUE(w.AddChunk("f" + std::to_string(i), 9, pieces[i])) << w.Error();
    ASSERT_TRUE(w.Finish()) << w.Error();

    const std::string& first = out.Volumes.at(0);
    std::vector<RawChunk> chunks;
    ASSERT_TRUE(WalkChunks(first, 1500, chunks));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_LT(chunks[2].Length, 0);  // stored as it is, right after the two header blocks
    std::vector<VolumeDigest> list;
    ASSERT_EQ(ParseVolumeList(chunks[2].Body, list), TVolumeList::List);
    ASSERT_EQ(list.size(), out.Volumes.size() - 1);
    for (size_t i = 1; i < out.Volumes.size(); ++i) {
      EXPECT_EQ(list[i - 1].Size, out.Volumes[i].size());
      EXPECT_EQ(list[i - 1].Digest, Sha256Of(out.Volumes[i])) << "volume " << i + 1;
      EXPECT_LE(out.Volumes[i].size(), volumeSize);
    }
    EXPECT_LE(first.size(), volumeSize);
    EXPECT_EQ(TrailerAtEnd(first).Checksum, VolumeChecksum(first, TrailerBytes));
  }
}

}  // namespace
