// The builder's threads on the system's own locks and condition variables (the Windows toolchain
// has no std::thread): many threads hand on what one thread would.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "building/chunk_pipeline.h"
#include "common/worker_threads.h"

namespace {
std::string Content(int i) {
  std::string s;
  for (int k = 0; s.size() < 3000 + size_t(i) * 500; ++k) s += std::to_string(i * k) + ",";
  return s;
}

// The chunks of 40 made-up pieces, in the order handed on; reading stops after `failAt` pieces,
// and compressing piece `outOfMemoryAt` runs out of memory.
bool Chunks(int jobs, int failAt, std::vector<std::string>& chunks, std::string& error,
            int outOfMemoryAt = -1) {
  int made = 0;
  PipelineSettings settings{jobs, ChunksAhead(jobs, 4096), 9, false, {}};
  settings.Prepare = [outOfMemoryAt](const ChunkPiece& piece) {
    if (piece.DosTime == uint32_t(outOfMemoryAt)) throw std::bad_alloc();
    return PrepareChunk(piece.Name, piece.DosTime, piece.Content, 9, false);
  };
  return CompressInOrder(
      settings,
      [&](ChunkPiece& piece, std::string& e) {
        if (made == failAt) {
          e = "failed at " + std::to_string(made);
          return PieceRead::Failed;
        }
        if (made == 40) return PieceRead::End;
        piece.Name = "file" + std::to_string(made % 7) + ".txt";
        piece.DosTime = uint32_t(made);
        piece.Content = Content(made++);
        return PieceRead::Piece;
      },
      [&](const PreparedChunk& chunk) {
        chunks.push_back(chunk.Bytes);
        return true;
      },
      error);
}

TEST(PackThreads, EveryThreadRunsAndReturns) {
  std::atomic<int> sum{0};
  int started = -1;
  RunThreads(
      5, [&](int index) { sum += index; }, [&](int n) { started = n; });
  EXPECT_EQ(sum.load(), 10);
  EXPECT_EQ(started, 4);
  EXPECT_GE(HardwareThreads(), 1);
}

TEST(PackThreads, FourThreadsHandOnTheChunksOfOne) {
  std::vector<std::string> one, four;
  std::string error;
  ASSERT_TRUE(Chunks(1, -1, one, error)) << error;
  ASSERT_TRUE(Chunks(4, -1, four, error)) << error;
  ASSERT_EQ(one.size(), 40u);
  EXPECT_TRUE(one == four);
}

TEST(PackThreads, AFailedReadEndsEveryThread) {
  std::vector<std::string> chunks;
  std::string error;
  EXPECT_FALSE(Chunks(4, 13, chunks, error));
  EXPECT_EQ(error, "failed at 13");
  EXPECT_EQ(chunks.size(), 13u);
}

// An exception leaving a system thread would end the process without a word.
TEST(PackThreads, OutOfMemoryOnAThreadFailsTheRun) {
  std::vector<std::string> chunks;
  std::string error;
  EXPECT_FALSE(Chunks(4, -1, chunks, error, 17));
  EXPECT_EQ(error.rfind("out of memory", 0), 0u) << error;
  EXPECT_EQ(chunks.size(), 17u);
}
}  // namespace
