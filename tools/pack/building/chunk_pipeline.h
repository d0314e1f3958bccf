#pragma once
// Compresses the chunks of a build on several threads and hands them on in their order, so that the
// package comes out byte for byte as one thread writes it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "package/package_writer.h"

struct ChunkPiece {
  std::string Name;  // with the launch marker, as the record carries it
  uint32_t DosTime = 0;
  std::string Content;  // its capacity is kept from piece to piece
};

enum class PieceRead { Piece, End, Failed };
// Fills the next piece in order; Failed with the error set.
using NextPiece = std::function<PieceRead(ChunkPiece& piece, std::string& error)>;
// Takes the next chunk in order; false stops the run (the sink keeps its own error).
using ChunkSink = std::function<bool(const PreparedChunk& chunk)>;

struct PipelineSettings {
  int Jobs = 1;      // threads that compress; 1 runs everything on the calling thread
  size_t Ahead = 1;  // pieces read but not yet handed on: the bound on memory
  int Level = 9;
  bool RawStore = false;
  // Makes a chunk of a piece; empty: PrepareChunk with Level and RawStore.
  std::function<PreparedChunk(const ChunkPiece& piece)> Prepare;
};

// Pieces in flight for `jobs` threads and pieces of `chunkSize` bytes: two per thread, so that none
// waits for the reader, within a byte budget that is smaller in a 32-bit process.
size_t ChunksAhead(int jobs, uint64_t chunkSize, bool smallAddressSpace = sizeof(void*) < 8);

// False when next fails (error set, after the chunks before it were handed on, as one thread would)
// or the sink refuses a chunk (error left empty). Every thread has ended on return.
bool CompressInOrder(const PipelineSettings& settings, const NextPiece& next, const ChunkSink& sink,
                     std::string& error);
