#include "delta/delta_builder.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "delta/bsdiff.h"
#include "delta/chunk_match.h"
#include "delta/delta_jobs.h"
#include "delta/delta_records.h"
#include "delta/file_window.h"
#include "delta/setup_layout.h"
#include "delta/window_diff.h"
#include "package/chunk.h"
#include "package/chunk_deflater.h"
#include "package/package_format.h"
#include "util/sha256.h"

namespace {
// What the headers of a chunk's sources may take beyond the largest record of NEW.
constexpr uint64_t SourceHeadRoom = 4096;

// Levels to try for a zlib stream, by the level class in its header: the most likely first.
std::vector<int> LevelsOfClass(uint8_t flags) {
  switch (flags >> 6) {
    case 0: return {1, 0};
    case 1: return {5, 4, 3, 2};
    case 2: return {6};
    default: return {9, 8, 7};
  }
}

// What bytes deflate to at level, counted without holding the result.
uint64_t DeflatedSize(const std::string& bytes, int level) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) return ~uint64_t(0);
  char scratch[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  uint64_t left = bytes.size(), made = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const uInt take = uInt(std::min<uint64_t>(left, uint64_t(1) << 30));
    z.avail_in += take;
    left -= take;
    z.next_out = reinterpret_cast<Bytef*>(scratch);
    z.avail_out = sizeof scratch;
    rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    made += sizeof scratch - z.avail_out;
  }
  deflateEnd(&z);
  return rc == Z_STREAM_END ? made : ~uint64_t(0);
}

// The level whose deflate gives body exactly from record; -1 when none does. The output is
// compared as it comes, held nowhere, and a level stops at its first byte that differs.
int ReflateLevel(const std::string& record, std::string_view body) {
  if (body.size() < 2) return -1;
  for (int level : LevelsOfClass(uint8_t(body[1]))) {
    TDeflateParams params;
    params.Level = level;
    size_t at = 0;
    ChunkDeflater deflater(params, [&](const uint8_t* data, size_t size) {
      std::string_view piece(reinterpret_cast<const char*>(data), size);
      if (size > body.size() - at || body.substr(at, size) != piece) return false;
      at += size;
      return true;
    });
    if (deflater.Feed(reinterpret_cast<const uint8_t*>(record.data()), record.size()) &&
        deflater.Finish() && at == body.size())
      return level;
  }
  return -1;
}

// What is known of a chunk of NEW before it is dealt with.
struct NewChunk {
  std::string Name;
  int Piece = 0;
  uint64_t HeadSize = 0;    // of its record's header
  uint64_t FileOffset = 0;  // of its content in its file
  bool Inflates = false;  // Summary is set
  RecordSummary Summary;
};

struct ChunkResult {
  DeltaRecords Records;
  DeltaStats Stats;
  bool Deflates = false;  // rebuilt by deflating
};

class Builder {
public:
  Builder(const std::string& oldFile, const std::string& newFile, const DeltaOptions& options)
      : old_(oldFile), new_(newFile), options_(options),
        budget_(4 * uint64_t(oldFile.size())) {}

  bool Run(std::string& delta, DeltaStats& stats, std::string& error);

private:
  void Bytes(uint64_t oldStart, uint64_t oldEnd, uint64_t newStart, uint64_t newEnd,
             DeltaRecords& records, DeltaStats& stats);
  void Chunk(const SetupChunk& chunk, const NewChunk& known, ChunkResult& result);
  std::vector<const OldContent*> Bases(const RecordSummary& summary, const std::string& name,
                                       int piece) const;
  void KnowNewChunks(std::vector<NewChunk>& known);
  std::vector<TRechunkSource> Sources(const std::vector<const OldContent*>& bases,
                                      const NewChunk& known) const;
  std::string Patch(const std::vector<TRechunkSource>& sources, uint64_t oldSize,
                    const std::string& record, uint64_t window, DiffStats& diff);
  void Progress(uint64_t bytes);
  const SetupChunk* OldChunkAt(uint64_t offset) const;

  std::string_view old_, new_;
  const DeltaOptions& options_;
  SetupLayout oldLayout_, newLayout_;
  std::map<Sha256Digest, uint64_t> oldChunkBytes_;  // a chunk's bytes (word included) to its offset
  OldContents contents_;
  MemoryBudget budget_;
  uint64_t sourceLimit_ = 0;  // the most old content one chunk is patched from
  Monitor progressLock_;
};

const SetupChunk* Builder::OldChunkAt(uint64_t offset) const {
  auto at = std::lower_bound(oldLayout_.Chunks.begin(), oldLayout_.Chunks.end(), offset,
                             [](const SetupChunk& c, uint64_t o) { return c.Offset < o; });
  return at != oldLayout_.Chunks.end() && at->Offset == offset ? &*at : nullptr;
}

void Builder::Progress(uint64_t bytes) {
  if (!options_.Progress) return;
  MonitorLock lock(progressLock_);
  options_.Progress(bytes);
}

// A byte range of NEW diffed against a range of OLD. The suffix sort's memory is counted
// against the budget; a range too large for it goes in as it is.
void Builder::Bytes(uint64_t oldStart, uint64_t oldEnd, uint64_t newStart, uint64_t newEnd,
                    DeltaRecords& records, DeltaStats& stats) {
  std::string_view oldBytes = old_.substr(oldStart, oldEnd - oldStart);
  std::string_view newBytes = new_.substr(newStart, newEnd - newStart);
  std::string controls;
  if (oldBytes.size() <= MaxDiffOld) {
    BudgetShare held(budget_, DiffMemory(oldBytes.size(), newBytes.size()));
    DiffStats diff;
    controls = BsDiff(oldBytes, newBytes, &diff);
    stats.GaveUp += diff.GaveUp;
  } else {
    controls = ExtraOnly(newBytes);
    stats.GaveUp += !oldBytes.empty();
  }
  records.Diff(oldStart, oldBytes.size(), newBytes.size(), controls);
  Progress(newBytes.size());
}

// The old contents a chunk is diffed against. The patcher holds them all at once, so together
// they stay within the largest chunk of NEW: the agent rebuilding NEW then needs no more memory
// than for its largest chunk, plus its buffers. For a file the base lacks: within that, up to
// four times its content and a mebibyte, as far as the builder's memory budget holds them.
std::vector<const OldContent*> Builder::Bases(const RecordSummary& summary,
                                              const std::string& name, int piece) const {
  const uint64_t share =
      budget_.Total() / 5 > summary.Size ? budget_.Total() / 5 - summary.Size : 0;
  const uint64_t want =
      std::min<uint64_t>({MaxDiffOld, 4 * summary.Size + (uint64_t(1) << 20), share});
  return contents_.MostSimilar(summary, name, piece, sourceLimit_, want);
}

// What of the old contents a chunk is patched from: the whole records, or for a piece of a
// file that spans several chunks in the base, the window of the old file where it now lies.
std::vector<TRechunkSource> Builder::Sources(const std::vector<const OldContent*>& bases,
                                             const NewChunk& known) const {
  std::vector<TRechunkSource> sources;
  std::vector<const OldContent*> pieces;
  // The same content found whole needs no window.
  if (bases.size() == 1 && bases[0]->Name == known.Name &&
      bases[0]->Content != known.Summary.Content)
    pieces = contents_.PiecesOf(known.Name);
  if (pieces.size() > 1) {
    std::vector<OldPiece> old;
    for (const OldContent* p : pieces)
      old.push_back({p->Chunk.Offset, p->HeadSize, p->RecordSize - p->HeadSize, &p->Samples});
    return FileWindow(old, {known.FileOffset, known.Summary.Size - known.HeadSize,
                            &known.Summary.Samples}, sourceLimit_);
  }
  for (const OldContent* b : bases) sources.push_back({b->Chunk.Offset, 0, b->RecordSize});
  return sources;
}

// The controls patching the old stretches (one after the other) into record; empty when an old
// one does not inflate. Their suffix sort covers `window` bytes of them.
std::string Builder::Patch(const std::vector<TRechunkSource>& sources, uint64_t oldSize,
                           const std::string& record, uint64_t window, DiffStats& diff) {
  std::string controls, oldRecords, whole;
  oldRecords.reserve(size_t(oldSize));
  bool read = true;
  for (const TRechunkSource& s : sources) {
    const SetupChunk* chunk = OldChunkAt(s.Offset);
    read = read && chunk && ChunkRecord(old_, *chunk, whole) && s.Start <= whole.size() &&
           s.Length <= whole.size() - s.Start;
    if (read) oldRecords.append(whole, size_t(s.Start), size_t(s.Length));
  }
  whole = std::string();
  if (read && oldRecords.size() == oldSize)
    controls = WindowedDiff(oldRecords, record, window, &diff);
  return controls;
}

void Builder::Chunk(const SetupChunk& chunk, const NewChunk& known, ChunkResult& result) {
  std::string_view whole = new_.substr(chunk.Offset, 4 + chunk.Size);
  std::string_view body = whole.substr(4);
  auto literal = [&] {
    result.Records.Literal(std::string(whole));
    ++result.Stats.Literal;
  };
  auto same = oldChunkBytes_.find(Sha256Of(whole.data(), whole.size()));
  if (same != oldChunkBytes_.end() &&
      old_.substr(same->second, whole.size()) == whole) {
    result.Records.CopyOld(same->second, whole.size());
    ++result.Stats.Copied;
    return;
  }
  // The content was read through once for its size and digest; it is held only within the
  // memory budget, from the deflate check to the end of the diff.
  if (!known.Inflates) return literal();
  const RecordSummary& summary = known.Summary;
  std::vector<const OldContent*> bases = Bases(summary, known.Name, known.Piece);
  if (bases.empty()) return literal();
  const std::vector<TRechunkSource> sources = Sources(bases, known);
  uint64_t oldSize = 0, largest = 0;  // the stretches, and the largest record read for them
  for (const TRechunkSource& s : sources) oldSize += s.Length;
  for (const OldContent* b : bases) largest = std::max(largest, b->RecordSize);
  if (oldSize > MaxDiffOld || oldSize > MaxChunkBytes) {
    ++result.Stats.GaveUp;
    return literal();
  }
  const uint64_t window = ChunkDiffWindow(oldSize, summary.Size, budget_.Total());
  BudgetShare held(budget_, ChunkDiffMemory(oldSize, summary.Size, window) + largest);
  std::string record;
  if (!ChunkRecord(new_, chunk, record) || record.size() != summary.Size) return literal();
  int level = chunk.Word > 0 ? ReflateLevel(record, body) : int(RawChunkForm);
  if (level < 0) {
    ++result.Stats.NotReflated;
    return literal();
  }
  DiffStats diff;
  std::string controls = Patch(sources, oldSize, record, window, diff);
  record = std::string();
  if (controls.empty() && summary.Size != 0) return literal();
  result.Stats.GaveUp += diff.GaveUp;
  // Content unlike the old one patches to more than the chunk itself: carried as it is.
  if (DeflatedSize(controls, 6) >= body.size()) {
    ++result.Stats.Unlike;
    return literal();
  }
  result.Records.Rechunk(sources, summary.Size, uint8_t(level), chunk.Word, controls);
  ++result.Stats.Rechunked;
  result.Stats.Windowed += window < oldSize;
  result.Deflates = level != RawChunkForm;
}

// Each chunk of NEW read through once, on the threads: its name, its place in its file, its
// size and digest; and the largest of them, which bounds what any chunk is patched from.
void Builder::KnowNewChunks(std::vector<NewChunk>& known) {
  known.assign(newLayout_.Chunks.size(), NewChunk());
  ParallelFor(options_.Jobs, known.size(), [&](size_t i) {
    const SetupChunk& chunk = newLayout_.Chunks[i];
    const std::string head = RecordHead(new_, chunk);
    known[i].Name = RecordName(head);
    known[i].HeadSize = HeadSize(head);
    known[i].Inflates = SummarizeChunkRecord(new_, chunk, known[i].Summary);
  });
  std::vector<std::string> names;
  for (const NewChunk& k : known) names.push_back(k.Name);
  std::vector<int> pieces = PieceNumbers(names);
  for (size_t i = 0; i < known.size(); ++i) {
    known[i].Piece = pieces[i];
    const NewChunk* before = i > 0 ? &known[i - 1] : nullptr;  // a file's pieces follow each other
    if (pieces[i] > 0 && before->Inflates && before->Summary.Size >= before->HeadSize)
      known[i].FileOffset = before->FileOffset + before->Summary.Size - before->HeadSize;
    if (known[i].Inflates) sourceLimit_ = std::max(sourceLimit_, known[i].Summary.Size);
  }
  // A piece of the same file in the base has a header of its own (its date in decimal, its
  // name): a few bytes more must not leave it out.
  sourceLimit_ = std::min<uint64_t>(sourceLimit_ + SourceHeadRoom, MaxChunkBytes);
}

bool Builder::Run(std::string& delta, DeltaStats& stats, std::string& error) {
  if (old_.size() > MaxDeltaFileSize || new_.size() > MaxDeltaFileSize) {
    error = "setup files of 4 GiB or more have no delta";
    return false;
  }
  if (!ReadSetupLayout(old_, "--from", oldLayout_, error) ||
      !ReadSetupLayout(new_, "--to", newLayout_, error))
    return false;
  for (const SetupChunk& c : oldLayout_.Chunks)
    oldChunkBytes_.emplace(Sha256Of(old_.data() + c.Offset, size_t(4 + c.Size)), c.Offset);
  contents_.Index(old_, oldLayout_, options_.Jobs);

  std::vector<NewChunk> known;
  KnowNewChunks(known);
  std::vector<ChunkResult> results(newLayout_.Chunks.size());
  DeltaRecords head, tail;
  DeltaStats headStats, tailStats;
  ParallelFor(options_.Jobs, results.size() + 2, [&](size_t i) {
    if (i == 0) {
      Bytes(0, oldLayout_.DataStart, 0, newLayout_.DataStart, head, headStats);
    } else if (i == 1) {
      Bytes(oldLayout_.ChunksEnd, old_.size(), newLayout_.ChunksEnd, new_.size(), tail, tailStats);
    } else {
      const SetupChunk& chunk = newLayout_.Chunks[i - 2];
      Chunk(chunk, known[i - 2], results[i - 2]);
      Progress(4 + chunk.Size);
    }
  });

  DeltaRecords all;
  all.Append(head);
  stats = headStats;
  bool deflates = false;
  for (ChunkResult& r : results) {
    all.Append(r.Records);
    r.Records = DeltaRecords();  // each part once in memory
    stats.Copied += r.Stats.Copied;
    stats.Rechunked += r.Stats.Rechunked;
    stats.Windowed += r.Stats.Windowed;
    stats.Literal += r.Stats.Literal;
    stats.NotReflated += r.Stats.NotReflated;
    stats.Unlike += r.Stats.Unlike;
    stats.GaveUp += r.Stats.GaveUp;
    deflates |= r.Deflates;
  }
  all.Append(tail);
  stats.GaveUp += tailStats.GaveUp;

  TDeltaHeader header;
  header.OldSize = old_.size();
  header.OldSha256 = Sha256Of(old_.data(), old_.size());
  header.NewSize = new_.size();
  header.NewSha256 = Sha256Of(new_.data(), new_.size());
  header.Flags = deflates ? DeltaUsesDeflate : 0;
  header.ZlibVersion = zlibVersion();
  delta = FinishDelta(header, std::move(all));
  return true;
}
}  // namespace

bool MakeDelta(const std::string& oldFile, const std::string& newFile, const DeltaOptions& options,
               std::string& delta, DeltaStats& stats, std::string& error) {
  Builder builder(oldFile, newFile, options);
  return builder.Run(delta, stats, error);
}
