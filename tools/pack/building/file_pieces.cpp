#include "building/file_pieces.h"

#include <algorithm>

#include "common/utf8_path.h"

FilePieces::FilePieces(const std::vector<InputEntry>& entries,
                       const std::vector<std::string>& names, size_t chunkSize)
    : entries_(entries), names_(names), chunkSize_(chunkSize) {}

FilePieces::~FilePieces() { CloseFile(); }

void FilePieces::CloseFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// Sizing the buffer by what the file should still hold spares clearing a whole chunk's bytes
// for every small file; a file that grew is still read up to the chunk size.
size_t FilePieces::ReadPiece(const InputEntry& entry, std::string& content) {
  uint64_t expected = entry.Size > offset_ ? entry.Size - offset_ : 0;
  size_t want = size_t(std::min<uint64_t>(chunkSize_, expected + 1));  // + 1 meets the end
  size_t n = 0;
  for (;;) {
    content.resize(want);
    n += std::fread(content.data() + n, 1, want - n, file_);
    if (n < want || want == chunkSize_) break;
    want = std::min(chunkSize_, want * 2);
  }
  content.resize(n);
  offset_ += n;
  return n;
}

PieceRead FilePieces::Next(ChunkPiece& piece, std::string& error) {
  while (index_ < entries_.size()) {
    size_t at = index_;
    const InputEntry& entry = entries_[at];
    if (!file_) {
      file_ = OpenFile(entry.Source, "rb");
      first_ = true;
      offset_ = 0;
    }
    size_t n = file_ ? ReadPiece(entry, piece.Content) : 0;
    if (!file_ || std::ferror(file_)) {
      error = "input " + entry.Source + ": cannot read the file";
      return PieceRead::Failed;
    }
    bool last = n < chunkSize_;
    if (last) {
      CloseFile();
      ++index_;
    }
    if (n == 0 && !first_) continue;
    first_ = false;
    piece.Name = names_[at];
    piece.DosTime = entry.DosTime;
    return PieceRead::Piece;
  }
  return PieceRead::End;
}
