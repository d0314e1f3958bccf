#pragma once
// Which content of the old setup a new chunk is diffed against: the same content under any
// name first (a renamed or moved file), then the same piece of the file of the same name. A
// chunk of a file the old setup does not have is diffed against several old contents at once:
// files of the same extension first, then any; among them those sharing the most content
// samples, then names nearest at their start, the piece nearest in its file, the closest in
// size.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "delta/content_samples.h"
#include "delta/setup_layout.h"
#include "util/sha256.h"

struct OldContent {
  SetupChunk Chunk;
  std::string Name;
  int Piece = 0;            // how many chunks of the same name come before it
  uint64_t RecordSize = 0;  // inflated
  uint64_t HeadSize = 0;    // of the record's header, its NUL included
  Sha256Digest Content{};   // of the record's content (its header left out)
  std::vector<SamplePlace> Samples;  // of the same
};

// The first bytes of a chunk's record, inflated as far as needed: enough for its header.
std::string RecordHead(std::string_view file, const SetupChunk& chunk);
// The size of the header at the start of a record (its NUL included), 0 when it has none.
uint64_t HeadSize(const std::string& head);
// The content after a record's header.
std::string_view RecordContent(const std::string& record);
// For each chunk, how many chunks of the same name come before it.
std::vector<int> PieceNumbers(const std::vector<std::string>& names);

class OldContents {
public:
  // Reads every chunk of the old setup through once (on `jobs` threads) for its name, size and
  // content digest, holding none of them.
  void Index(std::string_view file, const SetupLayout& layout, int jobs);
  // Empty when the old setup has no chunk that inflates to at most limit bytes. Several only
  // for a file the old setup does not have: at most MaxRechunkSources, the most similar first,
  // together at most limit bytes (inflated records), and more than one only within want.
  std::vector<const OldContent*> MostSimilar(const RecordSummary& record, const std::string& name,
                                             int piece, uint64_t limit, uint64_t want) const;

  // The pieces of the file of that name, in order; empty for none.
  std::vector<const OldContent*> PiecesOf(const std::string& name) const;

private:
  std::vector<OldContent> contents_;
};
