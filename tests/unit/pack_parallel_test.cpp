/*
 * Tests the parallel build path. FilePieces cuts the input files into pieces of Chunk bytes in
 * file order. CompressInOrder prepares those pieces on worker threads and hands the prepared
 * chunks to the PackageWriter in the order they were read, while ChunksAhead bounds how many
 * chunks may be in flight. The fixture writes a mix of compressible, random, empty and tiny files
 * under dir/in and records each one as an InputEntry with its record name, and Build joins pieces,
 * pipeline and writer. The tests check that the thread count does not change the bytes written,
 * and that a failed read, write or allocation stops the build with a message.
 */
#include "building/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <random>

#include "building/file_pieces.h"
#include "building/file_volumes.h"
#include "pack_test_util.h"
#include "package/package_writer.h"

namespace fs = std::filesystem;

namespace {
// Small chunks make most files span several pieces; exact.bin is exactly three of them.
constexpr size_t Chunk = 4096;

class PackParallel : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ondrix_parallel_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    std::string text;
    for (int i = 0; text.size() < 50000; ++i) text += "line " + std::to_string(i) + " of text\n";
    // The record name differs from the file name, and the pieces carry the record name.
    Add("Engine.exe", "engine bytes", "Engine.exe* /X");
    Add("empty.dat", "");
    Add("exact.bin", RandomBytes(3 * Chunk, 1));  // no empty last piece
    Add("text.txt", text);
    Add("random.bin", RandomBytes(40000, 2));
    for (int i = 0; i < 12; ++i) Add("small" + std::to_string(i) + ".txt", text.substr(i, 300));
    Add("half.bin", std::string(20000, '\0') + RandomBytes(20000, 3));
  }
  void TearDown() override { fs::remove_all(dir); }

  void Add(const std::string& name, const std::string& bytes, std::string recordName = "") {
    fs::path path = dir / "in" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    // FilePieces sizes its buffers by the size recorded here, but a file that changes after Add is
    // read as it is on disk.
    entries.push_back({path.string(), name, bytes.size(), 0x58676DAF});
    names.push_back(recordName.empty() ? name : recordName);
  }

  static PackageLayout Layout(int level, bool raw, uint64_t volumeSize) {
    PackageLayout layout;
    layout.LangBlock = EncodeLanguageBlock({{"English", {{"s0", "Demo"}}}});
    layout.ConfigBlock = EncodeConfigBlock({});
    layout.Level = level;
    layout.RawStore = raw;
    layout.MaxVolumeSize = volumeSize;
    return layout;
  }

  // Builds with `jobs` threads; the error of the pipeline, or the writer's.
  bool Build(VolumeOutput& out, const PackageLayout& layout, int jobs, std::string& error) {
    PackageWriter writer(out, layout);
    FilePieces pieces(entries, names, Chunk);
    PipelineSettings settings{
        jobs, ChunksAhead(jobs, Chunk), layout.Level, layout.RawStore, {}};
    // Begin, the pipeline and Finish run in turn and stop at the first failure; a writer error
    // then takes the place of the pipeline's message.
    bool ok = writer.Begin(FakeStub(2048)) &&
              CompressInOrder(
                  settings, [&](ChunkPiece& p, std::string& e) { return pieces.Next(p, e); },
                  [&](const PreparedChunk& c) { return writer.AddPrepared(c); }, error) &&
              writer.Finish();
    if (!writer.Error().empty()) error = writer.Error();
    return ok;
  }

  fs::path dir;
  std::vector<InputEntry> entries;
  std::vector<std::string> names;
};

// Two chunks per thread, at most 32, and fewer when their bytes pass a budget that the 32-bit flag
// makes smaller. For example, 4 threads of 255 MiB chunks would want 8 chunks, or 2040 MiB, but
// get 4, and only 1 in 32-bit mode; 0 threads count as 1.
TEST(ChunksAhead, TwoPerThreadWithinACountAndAByteBudget) {
  struct Case {
    int jobs;
    uint64_t chunkSize;
    bool small;
    size_t expected;
  };
  const Case cases[] = {
      {1, 4 << 20, false, 2},   {2, 4 << 20, false, 4},   {4, 4 << 20, false, 8},
      {64, 4 << 20, false, 32}, {64, 4 << 20, true, 8},   {4, 64 << 20, false, 8},
      {4, 64 << 20, true, 2},   {4, 255 << 20, false, 4}, {4, 255 << 20, true, 1},
      {0, 4096, false, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChunksAhead(c.jobs, c.chunkSize, c.small), c.expected)
        << c.jobs << " jobs, chunks of " << c.chunkSize << (c.small ? ", 32-bit" : "");
}

// An empty file still yields one empty piece, and a file of exactly three chunks yields three,
// with no fourth piece of size 0.
TEST_F(PackParallel, FilePiecesFollowTheFilesInOrder) {
  FilePieces pieces(entries, names, Chunk);
  ChunkPiece piece;
  std::string error;
  std::vector<std::pair<std::string, size_t>> seen;
  PieceRead read;
  while ((read = pieces.Next(piece, error)) == PieceRead::Piece)
    seen.push_back({piece.Name, piece.Content.size()});
  EXPECT_EQ(read, PieceRead::End);
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("Engine.exe* /X"), size_t(12)));
  EXPECT_EQ(seen[1], std::make_pair(std::string("empty.dat"), size_t(0)));
  for (int i = 2; i < 5; ++i) EXPECT_EQ(seen[i], std::make_pair(std::string("exact.bin"), Chunk));
  EXPECT_EQ(seen[5].first, "text.txt");
}

// Buffers are sized by the size found when the inputs were collected; a file that has grown
// since is still cut at whole chunks, and one that has shrunk ends early.
TEST_F(PackParallel, FilePiecesFollowFilesThatChangedSize) {
  // exact.bin is recorded as smaller than its 12288 bytes and still gives three full chunks;
  // text.txt is recorded as larger than it is and ends at its real size.
  std::vector<InputEntry> changed = {entries[2], entries[3]};  // exact.bin, text.txt
  changed[0].Size = 10;
  changed[1].Size = 90000;
  std::vector<std::string> changedNames = {"exact.bin", "text.txt"};
  FilePieces pieces(changed, changedNames, Chunk);
  ChunkPiece piece;
  std::string error, text;
  std::vector<size_t> sizes;
  while (pieces.Next(piece, error) == PieceRead::Piece) {
    sizes.push_back(piece.Content.size());
    if (piece.Name == "text.txt") text += piece.Content;
  }
  ASSERT_GE(sizes.size(), 4u);
  EXPECT_EQ(std::vector<size_t>(sizes.begin(), sizes.begin() + 3), std::vector<size_t>(3, Chunk));
  EXPECT_EQ(text.size(), entries[3].Size);
  // text.txt holds a little over 50000 bytes, which is 13 pieces of 4096, so 16 pieces in all.
  EXPECT_EQ(sizes.size(), 3 + (entries[3].Size + Chunk - 1) / Chunk);
}

TEST_F(PackParallel, ManyThreadsWriteTheBytesOfOne) {
  struct Case {
    const char* what;
    int level;
    bool raw;
    uint64_t volumeSize;
  };
  const Case cases[] = {
      {"level 9", 9, false, 0},
      {"level 1", 1, false, 0},
      {"level 0, stored blocks", 0, false, 0},
      {"level 0, raw store", 0, true, 0},
      {"level 6, raw store of what does not compress", 6, true, 0},
      {"volume set", 9, false, 16384},
      {"volume set, stored", 0, true, 12288},
  };
  for (const Case& c : cases) {
    PackageLayout layout = Layout(c.level, c.raw, c.volumeSize);
    MemoryVolumes one, four;
    std::string error;
    ASSERT_TRUE(Build(one, layout, 1, error)) << c.what << ": " << error;
    ASSERT_TRUE(Build(four, layout, 4, error)) << c.what << ": " << error;
    // Besides equal bytes, a nonzero volume size must split the package, and 0 must not.
    EXPECT_EQ(one.Volumes.size() > 1, c.volumeSize > 0) << c.what;
    EXPECT_TRUE(one.Volumes == four.Volumes) << c.what;
  }
}

TEST_F(PackParallel, AnUnreadableFileStopsEveryThreadAndLeavesNothing) {
  // A file that was never written, placed among the small files so that readable files come before
  // it in the pipeline.
  entries.insert(entries.begin() + 10, {(dir / "in" / "gone.bin").string(), "gone.bin", 9, 0});
  names.insert(names.begin() + 10, "gone.bin");
  fs::path out = dir / "out";
  for (int jobs : {1, 2, 4, 8}) {
    fs::create_directories(out);
    std::string error;
    {
      FileVolumes volumes((out / "setup.exe").string());
      EXPECT_FALSE(Build(volumes, Layout(9, false, 0), jobs, error)) << jobs;
    }
    // The message is the same for each thread count, however the work was split among the threads.
    EXPECT_EQ(error, "input " + (dir / "in" / "gone.bin").string() + ": cannot read the file")
        << jobs;
    EXPECT_TRUE(fs::is_empty(out)) << jobs;
  }
}

// Fails every write after the first `allowed` bytes.
class FailingVolumes final : public VolumeOutput {
public:
  explicit FailingVolumes(uint64_t allowed) : allowed_(allowed) {}
  bool Create(int) override { return true; }
  // A single append larger than what remains fails without using up the allowance; Create,
  // Overwrite and Finish always succeed, so only appends can fail.
  bool Append(std::string_view bytes) override {
    if (bytes.size() > allowed_) return false;
    allowed_ -= bytes.size();
    return true;
  }
  bool Overwrite(int, uint64_t, std::string_view) override { return true; }
  bool Finish() override { return true; }

private:
  uint64_t allowed_;
};

TEST_F(PackParallel, AWriteFailureStopsEveryThread) {
  for (int jobs : {1, 4}) {
    // 22248 bytes in all; volumes are numbered from 1 in the message.
    FailingVolumes out(2048 + 200 + 20000);  // the stub, the header blocks, a few chunks
    std::string error;
    EXPECT_FALSE(Build(out, Layout(9, false, 0), jobs, error)) << jobs;
    EXPECT_EQ(error, "cannot write volume 1") << jobs;
  }
}

// Hands made-up pieces "f0", "f1", ... through CompressInOrder: 30 of them, or as many as come
// before a read that fails with "no more" at piece `readFailsAt`. The names of the chunks handed
// on, in their order.
std::vector<std::string> HandedOn(const PipelineSettings& settings, int readFailsAt, bool& ok,
                                  std::string& error) {
  // made counts the pieces read and also seeds their 5000 random bytes, so each piece differs;
  // readFailsAt -1 never matches, so 30 pieces are read and then End.
  int made = 0;
  std::vector<std::string> handed;
  ok = CompressInOrder(
      settings,
      [&](ChunkPiece& piece, std::string& e) {
        if (made == readFailsAt) {
          e = "no more";
          return PieceRead::Failed;
        }
        if (made == 30) return PieceRead::End;
        piece.Name = "f" + std::to_string(made++);
        piece.Content = RandomBytes(5000, unsigned(made));
        return PieceRead::Piece;
      },
      [&](const PreparedChunk& chunk) {
        // Here the File of a prepared chunk holds the piece's name.
        handed.push_back(chunk.File);
        return true;
      },
      error);
  return handed;
}

TEST(CompressInOrder, AFailedReadComesAfterTheChunksBeforeIt) {
  for (int jobs : {1, 3}) {
    bool ok = true;
    std::string error;
    // Six chunks may be ahead, yet exactly f0 to f19 are handed on, in order, before the failed
    // read ends the run.
    std::vector<std::string> handed = HandedOn({jobs, 6, 9, false, {}}, 20, ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "no more");
    ASSERT_EQ(handed.size(), 20u) << jobs;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(handed[size_t(i)], "f" + std::to_string(i));
  }
}

// A worker thread that runs out of memory used to end the process; now the build fails with a
// message, after the chunks before the failing one, whichever thread compressed it.
TEST(CompressInOrder, OutOfMemoryWhileCompressingIsAnError) {
  for (int jobs : {1, 2, 4}) {
    PipelineSettings settings{jobs, 8, 9, false, {}};
    // Preparing f5 throws as a failed allocation would; the pieces after it, already read ahead,
    // are not handed on.
    settings.Prepare = [](const ChunkPiece& piece) {
      if (piece.Name == "f5") throw std::bad_alloc();
      return PrepareChunk(piece.Name, 0, piece.Content, 9, false);
    };
    bool ok = true;
    std::string error;
    std::vector<std::string> handed = HandedOn(settings, -1, ok, error);
    EXPECT_FALSE(ok) << jobs;
    EXPECT_TRUE(error.starts_with("out of memory (try ")) << jobs << ": " << error;
    ASSERT_EQ(handed.size(), 5u) << jobs;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(handed[size_t(i)], "f" + std::to_string(i));
  }
}
}  // namespace
