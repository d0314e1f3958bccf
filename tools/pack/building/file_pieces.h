#pragma once
// The input files of a build, read in order as pieces of at most one chunk each: an empty file
// gives one empty piece, and a file whose size is a multiple of the chunk size no empty last one.
#include <cstdio>
#include <string>
#include <vector>

#include "building/chunk_pipeline.h"
#include "building/input_files.h"

class FilePieces {
public:
  // names: the record name of each entry (the launch file with its marker).
  FilePieces(const std::vector<InputEntry>& entries, const std::vector<std::string>& names,
             size_t chunkSize);
  ~FilePieces();
  FilePieces(const FilePieces&) = delete;
  FilePieces& operator=(const FilePieces&) = delete;

  PieceRead Next(ChunkPiece& piece, std::string& error);

private:
  void CloseFile();
  size_t ReadPiece(const InputEntry& entry, std::string& content);

  const std::vector<InputEntry>& entries_;
  const std::vector<std::string>& names_;
  size_t chunkSize_;
  size_t index_ = 0;
  std::FILE* file_ = nullptr;
  uint64_t offset_ = 0;  // bytes read of the open file
  bool first_ = true;    // no piece of the open file handed out yet
};
