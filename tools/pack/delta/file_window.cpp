#include "delta/file_window.h"

#include <algorithm>

std::vector<TRechunkSource> FileWindow(const std::vector<OldPiece>& oldPieces,
                                       const NewPiece& piece, uint64_t room) {
  // The old file's samples at their places in the file, and its size.
  std::vector<SamplePlace> old;
  uint64_t total = 0;
  for (const OldPiece& p : oldPieces) {
    for (const SamplePlace& s : *p.Samples) old.push_back({s.Hash, total + s.Position});
    total += p.ContentSize;
  }
  std::stable_sort(old.begin(), old.end(),
                   [](const SamplePlace& x, const SamplePlace& y) { return x.Hash < y.Hash; });
  old.erase(std::unique(old.begin(), old.end(),
                        [](const SamplePlace& x, const SamplePlace& y) { return x.Hash == y.Hash; }),
            old.end());
  // The window stands where the shared samples put the piece's first byte (their median), a
  // little wider than the piece: what was inserted or removed within it is found too.
  // (Choosing between that and the piece's own place by how many samples each holds was
  // tried: it made the deltas of the real release pairs larger, not smaller.)
  const uint64_t window = std::min({total, room, piece.ContentSize + piece.ContentSize / 8});
  const uint64_t margin = window > piece.ContentSize ? (window - piece.ContentSize) / 2 : 0;
  const int64_t at = MedianDrift(old, *piece.Samples, int64_t(piece.FileOffset));
  const uint64_t start =
      uint64_t(std::clamp<int64_t>(at - int64_t(margin), 0, int64_t(total - window)));
  std::vector<TRechunkSource> sources;
  uint64_t pieceStart = 0;
  for (const OldPiece& p : oldPieces) {
    const uint64_t lo = std::max(start, pieceStart),
                   hi = std::min(start + window, pieceStart + p.ContentSize);
    if (lo < hi && sources.size() < size_t(MaxRechunkSources))
      sources.push_back({p.ChunkOffset, p.HeadSize + (lo - pieceStart), hi - lo});
    pieceStart += p.ContentSize;
  }
  return sources;
}
