#include "building/chunk_pipeline.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/worker_threads.h"

namespace {
constexpr size_t MaxAheadChunks = 32;
constexpr size_t MaxAheadChunksSmall = 8;
constexpr uint64_t AheadBudget = uint64_t(1) << 30;
constexpr uint64_t AheadBudgetSmall = uint64_t(128) << 20;

PreparedChunk Prepare(const PipelineSettings& settings, const ChunkPiece& piece) {
  if (settings.Prepare) return settings.Prepare(piece);
  return PrepareChunk(piece.Name, piece.DosTime, piece.Content, settings.Level, settings.RawStore);
}

// Sequence numbers count pieces from 0; piece s lives in slot s % Ahead. The calling thread
// fills slot `tail_` only when it is free (tail_ - head_ < Ahead) and hands on `head_` once it is
// done; the workers compress the pieces from `taken_` on.
class Pipeline {
public:
  Pipeline(const PipelineSettings& settings, const NextPiece& next, const ChunkSink& sink)
      : settings_(settings), next_(next), sink_(sink), slots_(settings.Ahead) {}

  bool Lead(int workers, std::string& error);  // the calling thread: reads and hands on
  void Work();                                 // every other thread: compresses

private:
  struct Slot {
    ChunkPiece Piece;
    PreparedChunk Chunk;
    bool Done = false;
    bool OutOfMemory = false;  // found by whichever thread compressed it; the lead reports it
  };
  bool Fill(std::string& error, bool& failed);
  void AwaitHead(bool help);
  void CompressNext();  // with the lock held, taken_ < tail_
  void Stop();

  const PipelineSettings& settings_;
  const NextPiece& next_;
  const ChunkSink& sink_;
  std::vector<Slot> slots_;
  Monitor monitor_;
  uint64_t head_ = 0, taken_ = 0, tail_ = 0;  // taken_ and tail_ under the lock
  bool stop_ = false;
};

void Pipeline::CompressNext() {
  Slot& slot = slots_[taken_++ % slots_.size()];
  monitor_.Unlock();
  // An exception must not leave a worker thread: that would end the process without a word.
  try {
    slot.Chunk = Prepare(settings_, slot.Piece);
  } catch (const std::bad_alloc&) {
    slot.OutOfMemory = true;
  }
  monitor_.Lock();
  slot.Done = true;
  monitor_.NotifyAll();
}

void Pipeline::Work() {
  MonitorLock lock(monitor_);
  for (;;) {
    while (!stop_ && taken_ == tail_) monitor_.Wait();
    if (stop_) return;
    CompressNext();
  }
}

// Reads until the window is full; false at the end of the input.
bool Pipeline::Fill(std::string& error, bool& failed) {
  while (tail_ - head_ < slots_.size()) {
    Slot& slot = slots_[tail_ % slots_.size()];  // no other thread looks at it until published
    slot.Done = false;
    slot.OutOfMemory = false;
    PieceRead read = next_(slot.Piece, error);
    if (read != PieceRead::Piece) {
      failed = read == PieceRead::Failed;
      return false;
    }
    MonitorLock lock(monitor_);
    ++tail_;
    monitor_.NotifyAll();
  }
  return true;
}

// Compresses pieces itself only when no worker thread could be started: otherwise it would stop
// reading ahead while the workers run out of pieces.
void Pipeline::AwaitHead(bool help) {
  Slot& slot = slots_[head_ % slots_.size()];
  MonitorLock lock(monitor_);
  while (!slot.Done) {
    if (help && taken_ < tail_)
      CompressNext();
    else
      monitor_.Wait();
  }
}

void Pipeline::Stop() {
  MonitorLock lock(monitor_);
  stop_ = true;
  monitor_.NotifyAll();
}

bool Pipeline::Lead(int workers, std::string& error) {
  bool more = true, failed = false, ok = true;
  try {
    while (ok) {
      if (more) more = Fill(error, failed);
      if (head_ == tail_) break;
      AwaitHead(workers == 0);
      Slot& slot = slots_[head_ % slots_.size()];
      if (slot.OutOfMemory) throw std::bad_alloc();
      ok = sink_(slot.Chunk);
      slot.Chunk = PreparedChunk();
      ++head_;
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory (try fewer --jobs or a smaller --chunk-size)";
    failed = true;
  }
  Stop();
  return ok && !failed;
}

bool OneThread(const PipelineSettings& settings, const NextPiece& next, const ChunkSink& sink,
               std::string& error) {
  ChunkPiece piece;
  try {
    for (;;) {
      PieceRead read = next(piece, error);
      if (read != PieceRead::Piece) return read == PieceRead::End;
      if (!sink(Prepare(settings, piece))) return false;
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory (try a smaller --chunk-size)";
    return false;
  }
}
}  // namespace

size_t ChunksAhead(int jobs, uint64_t chunkSize, bool smallAddressSpace) {
  uint64_t budget = smallAddressSpace ? AheadBudgetSmall : AheadBudget;
  uint64_t count = smallAddressSpace ? MaxAheadChunksSmall : MaxAheadChunks;
  count = std::min(count, uint64_t(std::max(jobs, 1)) * 2);
  count = std::min(count, budget / std::max<uint64_t>(chunkSize, 1));
  return size_t(std::max<uint64_t>(count, 1));
}

bool CompressInOrder(const PipelineSettings& settings, const NextPiece& next, const ChunkSink& sink,
                     std::string& error) {
  if (settings.Jobs <= 1 || settings.Ahead <= 1) return OneThread(settings, next, sink, error);
  Pipeline pipeline(settings, next, sink);
  bool ok = false;
  // The calling thread reads and writes, which takes little time: every job gets a thread.
  int workers = int(std::min<size_t>(size_t(settings.Jobs), settings.Ahead));
  RunThreads(
      workers + 1, [&](int) { pipeline.Work(); },
      [&](int started) { ok = pipeline.Lead(started, error); });
  return ok;
}
