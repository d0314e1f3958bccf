// The window of the old file a piece of the new one is patched from: where its content moved,
// within the room given, across the old pieces' borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delta/file_window.h"
#include "pack_test_util.h"

namespace {
std::vector<SamplePlace> SamplesOf(std::string_view content) {
  ContentSamples samples;
  samples.Add(content.data(), content.size());
  return samples.Finish();
}

struct OldFile {
  std::vector<std::string> Contents;
  std::vector<std::vector<SamplePlace>> Samples;
  std::vector<OldPiece> Pieces;
};

// The file in pieces of pieceSize, each behind a header of 20 bytes, at offsets 1000 apart.
OldFile Split(const std::string& file, size_t pieceSize) {
  OldFile old;
  for (size_t at = 0; at < file.size(); at += pieceSize) {
    old.Contents.push_back(file.substr(at, pieceSize));
    old.Samples.push_back(SamplesOf(old.Contents.back()));
  }
  for (size_t i = 0; i < old.Contents.size(); ++i)
    old.Pieces.push_back({1000 * i, 20, old.Contents[i].size(), &old.Samples[i]});
  return old;
}

// The old content the sources name, one stretch after the other.
std::string Window(const OldFile& old, const std::vector<TRechunkSource>& sources) {
  std::string out;
  for (const TRechunkSource& s : sources) {
    const size_t i = size_t(s.Offset / 1000);
    EXPECT_EQ(s.Offset % 1000, 0u);
    EXPECT_GE(s.Start, 20u);
    EXPECT_LE(s.Start - 20 + s.Length, old.Contents.at(i).size());
    out += old.Contents.at(i).substr(size_t(s.Start - 20), size_t(s.Length));
  }
  return out;
}

TEST(FileWindow, FollowsTheContentWithinTheRoom) {
  const std::string file = RandomBytes(300000, 1);
  const std::string grown = RandomBytes(5000, 2) + file;  // everything moved by 5000
  struct Case {
    const char* name;
    size_t oldPiece;
    std::string newFile;
    uint64_t room;
    std::string mustHold;  // of the old file
    size_t most;           // bytes of the window
  };
  const Case cases[] = {
      {"moved across a border", 100000, grown, 200000, file.substr(95000, 100000), 112500},
      {"nothing shared: its own place", 100000, RandomBytes(300000, 3), 200000,
       file.substr(100000, 100000), 112500},
      {"room narrower than the piece", 100000, grown, 60000, file.substr(95000, 60000), 60000},
      // At most MaxRechunkSources stretches: the window ends early.
      {"old pieces smaller than the window", 10000, grown, 200000, file.substr(95000, 60000),
       8 * 10000},
  };
  for (const Case& c : cases) {
    const OldFile old = Split(file, c.oldPiece);
    const std::string piece = c.newFile.substr(100000, 100000);
    const std::vector<SamplePlace> samples = SamplesOf(piece);
    const std::vector<TRechunkSource> sources =
        FileWindow(old.Pieces, {100000, 100000, &samples}, c.room);
    ASSERT_FALSE(sources.empty()) << c.name;
    EXPECT_LE(sources.size(), size_t(MaxRechunkSources)) << c.name;
    const std::string window = Window(old, sources);
    EXPECT_LE(window.size(), c.most) << c.name;
    EXPECT_LE(window.size(), c.room) << c.name;
    EXPECT_NE(window.find(c.mustHold), std::string::npos) << c.name;
  }
}
}  // namespace
