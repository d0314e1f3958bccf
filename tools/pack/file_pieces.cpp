/*
 * Turns the input entries into a stream of pieces of at most chunkSize_ bytes, keeping only one
 * file open at a time. Next reads onward in the current file, closes it after a short read and
 * moves to the next entry. Each piece is named by the names_ element at the entry's index.
 */
#include "file_pieces.h"

#include "utf8_path.h"

FilePieces::FilePieces(const std::vector<InputEntry>& entries,
                       const std::vector<std::string>& names, size_t chunkSize)
    : entries_(entries), names_(names), chunkSize_(chunkSize) {}

FilePieces::~FilePieces() { CloseFile(); }

void FilePieces::CloseFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

PieceRead FilePieces::Next(ChunkPiece& piece, std::string& error) {
  while (index_ < entries_.size()) {
    size_t at = index_;
    const InputEntry& entry = entries_[at];
    if (!file_) {
      file_ = OpenFile(entry.Source, "rb");
      first_ = true;
    }
    piece.Content.resize(chunkSize_);
    size_t n = file_ ? std::fread(piece.Content.data(), 1, chunkSize_, file_) : 0;
    if (!file_ || std::ferror(file_)) {
      error = "input " + entry.Source + ": cannot read the file";
      return PieceRead::Failed;
    }
    bool last = n < chunkSize_;
    if (last) {
      CloseFile();
      ++index_;
    }
    // An empty file still yields one empty piece, because first_ is set when it opens. A
    // zero-length read after full ones yields none: a file of exactly 2 × chunkSize_ bytes gives
    // two pieces.
    if (n == 0 && !first_) continue;
    first_ = false;
    piece.Content.resize(n);
    piece.Name = names_[at];
    piece.DosTime = entry.DosTime;
    return PieceRead::Piece;
  }
  return PieceRead::End;
}
