#include "delta/chunk_match.h"

#include <zlib.h>

#include <algorithm>
#include <map>

#include "delta/content_samples.h"
#include "delta/delta_jobs.h"
#include "package/delta_format.h"

namespace {
constexpr size_t HeadBytes = 4096;

std::string Extension(const std::string& name) {
  size_t dot = name.find_last_of(".\\/");
  return dot == std::string::npos || name[dot] != '.' ? "" : name.substr(dot);
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// Characters the two names share at their start: "d3d9.dll" is nearer "d3d8.dll" than
// "dwrite.dll", and "libfoo-1.3.dll" nearer "libfoo-1.2.dll" than "libbar-1.3.dll".
size_t CommonStart(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}
}  // namespace

std::string RecordHead(std::string_view file, const SetupChunk& chunk) {
  std::string_view body = file.substr(size_t(chunk.Offset + 4), size_t(chunk.Size));
  if (chunk.Word <= 0) return std::string(body.substr(0, HeadBytes));
  std::string head(HeadBytes, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = uInt(body.size());
  z.next_out = reinterpret_cast<Bytef*>(head.data());
  z.avail_out = uInt(head.size());
  inflate(&z, Z_SYNC_FLUSH);
  head.resize(head.size() - z.avail_out);
  inflateEnd(&z);
  return head;
}

std::string_view RecordContent(const std::string& record) {
  size_t nul = record.find('\0');
  return nul == std::string::npos ? std::string_view(record)
                                  : std::string_view(record).substr(nul + 1);
}

uint64_t HeadSize(const std::string& head) {
  size_t nul = head.find('\0');
  return nul == std::string::npos ? 0 : nul + 1;
}

std::vector<int> PieceNumbers(const std::vector<std::string>& names) {
  std::map<std::string, int> seen;
  std::vector<int> pieces;
  for (const std::string& name : names) pieces.push_back(seen[name]++);
  return pieces;
}

void OldContents::Index(std::string_view file, const SetupLayout& layout, int jobs) {
  std::vector<OldContent> all(layout.Chunks.size());
  std::vector<char> ok(all.size(), 0);
  ParallelFor(jobs, all.size(), [&](size_t i) {
    RecordSummary summary;
    if (!SummarizeChunkRecord(file, layout.Chunks[i], summary)) return;
    const std::string head = RecordHead(file, layout.Chunks[i]);
    all[i] = OldContent{layout.Chunks[i], RecordName(head), 0, summary.Size, HeadSize(head),
                        summary.Content, std::move(summary.Samples)};
    ok[i] = 1;
  });
  std::vector<std::string> names;
  for (const OldContent& c : all) names.push_back(c.Name);
  std::vector<int> pieces = PieceNumbers(names);
  for (size_t i = 0; i < all.size(); ++i) {
    if (!ok[i]) continue;
    all[i].Piece = pieces[i];
    contents_.push_back(std::move(all[i]));
  }
}

std::vector<const OldContent*> OldContents::MostSimilar(const RecordSummary& record,
                                                        const std::string& name, int piece,
                                                        uint64_t limit, uint64_t want) const {
  const Sha256Digest& digest = record.Content;
  std::string extension = Extension(name);
  // Ranks: 0 same content, 1 same name and piece, 2 same name, 3 same extension, 4 any; then
  // (of a file the base lacks) the most samples shared, the longest common start of the names, the piece nearest in the file (the same piece of a
  // renamed file holds what this one does), the closest size, the first.
  struct Candidate {
    int Rank;
    size_t Shared;
    size_t Common;
    int Pieces;
    uint64_t Distance;
    size_t Index;
    bool operator<(const Candidate& o) const {
      if (Rank != o.Rank) return Rank < o.Rank;
      if (Shared != o.Shared) return Shared > o.Shared;
      if (Common != o.Common) return Common > o.Common;
      if (Pieces != o.Pieces) return Pieces < o.Pieces;
      if (Distance != o.Distance) return Distance < o.Distance;
      return Index < o.Index;
    }
  };
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < contents_.size(); ++i) {
    const OldContent& c = contents_[i];
    int rank = c.Content == digest ? 0
               : c.Name == name && !name.empty() ? (c.Piece == piece ? 1 : 2)
               : Extension(c.Name) == extension ? 3
                                                : 4;
    const size_t shared = rank >= 3 ? SharedSamples(c.Samples, record.Samples) : 0;
    candidates.push_back({rank, shared, CommonStart(c.Name, name), c.Piece > piece ? c.Piece - piece
                                                                            : piece - c.Piece,
                          Distance(c.RecordSize, record.Size), i});
  }
  std::sort(candidates.begin(), candidates.end());
  // The most similar first; one that does not fit in what is left is passed over for the next,
  // so that the patcher never holds more than limit, whatever the base holds. The first one
  // may take all of limit, those after it only what is left of want.
  std::vector<const OldContent*> chosen;
  uint64_t total = 0;
  for (const Candidate& c : candidates) {
    const OldContent& old = contents_[c.Index];
    const uint64_t most = chosen.empty() ? limit : std::min(limit, want);
    if (chosen.size() == size_t(MaxRechunkSources) || total >= most) break;
    if (old.RecordSize > most - total) continue;
    chosen.push_back(&old);
    total += old.RecordSize;
    if (c.Rank <= 2) break;
  }
  return chosen;
}

std::vector<const OldContent*> OldContents::PiecesOf(const std::string& name) const {
  std::vector<const OldContent*> pieces;
  if (name.empty()) return pieces;
  for (const OldContent& c : contents_)
    if (c.Name == name) pieces.push_back(&c);
  std::sort(pieces.begin(), pieces.end(),
            [](const OldContent* x, const OldContent* y) { return x->Piece < y->Piece; });
  return pieces;
}
