// The patcher is kept apart from the rest of the package code: it is the one part of it that
// deflates.
#include "package/delta_patch.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "package/chunk_deflater.h"
#include "package/delta_stream.h"
#include "package/package_format.h"
#include "util/buffer.h"

namespace {
constexpr size_t Piece = 64 * 1024;

// A window of OLD seen as a source of its own, so that controls cannot reach beyond it.
class WindowSource final : public ByteSource {
public:
  WindowSource(ByteSource& base, uint64_t offset, uint64_t size)
      : base_(base), offset_(offset), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    if (offset > size_) return 0;
    if (count > size_ - offset) count = size_t(size_ - offset);
    return base_.ReadAt(offset_ + offset, buffer, count);
  }

private:
  ByteSource& base_;
  uint64_t offset_, size_;
};

struct Patcher {
  DeltaStream& in;
  ByteSource& base;
  const TDeltaHeader& header;
  DeltaSink sink;
  FunctionRef<void()> pump;
  uint64_t written = 0;
  std::unique_ptr<uint8_t[]> a{new (std::nothrow) uint8_t[Piece]};
  std::unique_ptr<uint8_t[]> b{new (std::nothrow) uint8_t[Piece]};

  uint64_t Left() const { return header.NewSize - written; }

  // Why the last emit refused its bytes: a bound of the delta, or the sink.
  DeltaError failure = DeltaError::None;

  bool Fail(DeltaError e) {
    failure = e;
    return false;
  }
  DeltaError Refused() const {
    return failure != DeltaError::None ? failure : DeltaError::SinkFailed;
  }

  bool Out(const uint8_t* data, size_t size) {
    if (size > Left()) return Fail(DeltaError::Damaged);
    written += size;
    if (pump) pump();
    return sink(data, size) || Fail(DeltaError::SinkFailed);
  }

  // Moves count bytes of the delta to emit.
  DeltaError Carry(uint64_t count, DeltaSink emit) {
    while (count > 0) {
      size_t n = count < Piece ? size_t(count) : Piece;
      if (!in.Read(a.get(), n)) return in.Error();
      if (!emit(a.get(), n)) return Refused();
      count -= n;
    }
    return DeltaError::None;
  }

  // Moves count bytes of old from pos to emit, as they are.
  DeltaError CopyFrom(ByteSource& old, uint64_t pos, uint64_t count, DeltaSink emit) {
    while (count > 0) {
      size_t n = count < Piece ? size_t(count) : Piece;
      if (old.ReadAt(pos, a.get(), n) != n) return DeltaError::WrongBase;
      if (!emit(a.get(), n)) return Refused();
      pos += n;
      count -= n;
    }
    return DeltaError::None;
  }

  // Adds count diff bytes to the old bytes at oldPos: runs of zeros (the old bytes as they
  // are) and of diff bytes read from the delta.
  DeltaError Add(ByteSource& old, uint64_t oldPos, uint64_t count, DeltaSink emit) {
    while (count > 0) {
      uint64_t zeros, bytes;
      if (!in.ReadVarint(zeros) || !in.ReadVarint(bytes)) return in.Error();
      if (zeros > count || bytes > count - zeros || zeros + bytes == 0) return DeltaError::Damaged;
      if (DeltaError e = CopyFrom(old, oldPos, zeros, emit); e != DeltaError::None) return e;
      oldPos += zeros;
      for (uint64_t left = bytes; left > 0;) {
        size_t n = left < Piece ? size_t(left) : Piece;
        if (!in.Read(a.get(), n)) return in.Error();
        if (old.ReadAt(oldPos, b.get(), n) != n) return DeltaError::WrongBase;
        for (size_t i = 0; i < n; ++i) a[i] = uint8_t(a[i] + b[i]);
        if (!emit(a.get(), n)) return Refused();
        left -= n;
        oldPos += n;
      }
      count -= zeros + bytes;
    }
    return DeltaError::None;
  }

  // Rebuilds newLength bytes from old by the control triples that follow.
  DeltaError Controls(ByteSource& old, uint64_t newLength, DeltaSink emit) {
    const uint64_t oldSize = old.Size();
    uint64_t oldPos = 0, made = 0;
    while (made < newLength) {
      uint64_t add, extra, seekBits;
      if (!in.Read64(add) || !in.Read64(extra) || !in.Read64(seekBits)) return in.Error();
      if (add > newLength - made || add > oldSize - oldPos) return DeltaError::Damaged;
      if (DeltaError e = Add(old, oldPos, add, emit); e != DeltaError::None) return e;
      made += add;
      oldPos += add;
      if (extra > newLength - made) return DeltaError::Damaged;
      if (DeltaError e = Carry(extra, emit); e != DeltaError::None) return e;
      made += extra;
      // The seek is a signed 64-bit value; its magnitude is taken without negating it.
      bool back = (seekBits >> 63) != 0;
      uint64_t distance = back ? ~seekBits + 1 : seekBits;
      if (back ? distance > oldPos : distance > oldSize - oldPos) return DeltaError::Damaged;
      oldPos = back ? oldPos - distance : oldPos + distance;
    }
    return DeltaError::None;
  }

  // What goes to NEW as it is; a member, so that it outlives every DeltaSink made from it.
  struct Output {
    Patcher& patcher;
    bool operator()(const uint8_t* data, size_t size) const { return patcher.Out(data, size); }
  } toOutput{*this};

  DeltaError CopyOld() {
    uint64_t offset, length;
    if (!in.Read64(offset) || !in.Read64(length)) return in.Error();
    if (offset > header.OldSize || length > header.OldSize - offset || length > Left())
      return DeltaError::Damaged;
    return CopyFrom(base, offset, length, toOutput);
  }

  DeltaError Literal() {
    uint64_t length;
    if (!in.Read64(length)) return in.Error();
    if (length > Left()) return DeltaError::Damaged;
    return Carry(length, toOutput);
  }

  DeltaError Diff() {
    uint64_t offset, length, newLength;
    if (!in.Read64(offset) || !in.Read64(length) || !in.Read64(newLength)) return in.Error();
    if (offset > header.OldSize || length > header.OldSize - offset || newLength > Left())
      return DeltaError::Damaged;
    WindowSource window(base, offset, length);
    return Controls(window, newLength, toOutput);
  }

  // Inflates the zlib stream of size bytes at offset in the base, read through piece a: its
  // first skip bytes into piece b only to pass them, the length after them into out. The
  // stream ending before them is the delta's damage; it is not inflated past them.
  DeltaError InflateOld(uint64_t offset, uint64_t size, size_t skip, uint8_t* out,
                        size_t length) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return DeltaError::TooLarge;
    struct End {
      z_stream& z;
      ~End() { inflateEnd(&z); }
    } end{z};
    const size_t want = skip + length;  // both within MaxChunkBytes
    size_t produced = 0;
    for (uint64_t read = 0; produced < want;) {
      if (z.avail_in == 0) {
        if (read == size) return DeltaError::WrongBase;  // the stream is cut short
        size_t n = size - read < Piece ? size_t(size - read) : Piece;
        if (base.ReadAt(offset + read, a.get(), n) != n) return DeltaError::WrongBase;
        read += n;
        z.next_in = a.get();
        z.avail_in = uInt(n);
      }
      const bool passing = produced < skip;
      const size_t left = passing ? skip - produced : want - produced;
      const size_t step = left < Piece ? left : Piece;
      z.next_out = passing ? b.get() : out + (produced - skip);
      z.avail_out = uInt(step);
      const int rc = inflate(&z, Z_NO_FLUSH);
      produced += step - z.avail_out;
      if (pump) pump();
      if (rc == Z_STREAM_END) return produced == want ? DeltaError::None : DeltaError::Damaged;
      if (rc == Z_MEM_ERROR) return DeltaError::TooLarge;
      // A preset dictionary is never used by the builder; Z_BUF_ERROR asks for more input.
      if (rc != Z_OK && rc != Z_BUF_ERROR) return DeltaError::WrongBase;
    }
    return DeltaError::None;
  }

  // A stretch of the record of the old chunk at offset (inflated when it is a zlib stream)
  // into out. A stretch beyond the record is the delta's fault: the base is the hashed one.
  // Its start and length are within MaxChunkBytes (OldContents saw to it).
  DeltaError OldStretch(const TRechunkSource& source, uint8_t* out) {
    const size_t start = size_t(source.Start), count = size_t(source.Length);
    uint8_t word[4];
    const uint64_t offset = source.Offset;
    if (offset > header.OldSize || header.OldSize - offset < 4) return DeltaError::Damaged;
    if (base.ReadAt(offset, word, 4) != 4) return DeltaError::WrongBase;
    int64_t length = int32_t(GetLe32(word));
    uint64_t size = uint64_t(length < 0 ? -length : length);
    if (size > header.OldSize - offset - 4) return DeltaError::Damaged;
    if (length > 0) return InflateOld(offset + 4, size, start, out, count);
    if (start > size || count > size - start) return DeltaError::Damaged;
    return base.ReadAt(offset + 4 + start, out, count) == count ? DeltaError::None
                                                                 : DeltaError::WrongBase;
  }

  // The sources' stretches one after the other, together within MaxChunkBytes: held in one
  // buffer of exactly their size, as the builder bounds them by the update's largest chunk.
  DeltaError OldContents(const TRechunkSource* sources, int count, std::string& content) {
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
      if (sources[i].Start > MaxChunkBytes || sources[i].Length > MaxChunkBytes - total)
        return DeltaError::Damaged;
      total += size_t(sources[i].Length);
    }
    // Only memory the machine cannot give is TooLarge.
    if (!TryResize(content, total)) return DeltaError::TooLarge;
    size_t at = 0;
    for (int i = 0; i < count; at += size_t(sources[i++].Length))
      if (DeltaError e = OldStretch(sources[i], reinterpret_cast<uint8_t*>(content.data()) + at);
          e != DeltaError::None)
        return e;
    return DeltaError::None;
  }

  DeltaError Rechunk() {
    uint8_t count;
    TRechunkSource sources[MaxRechunkSources];
    if (!in.Read(&count, 1)) return in.Error();
    if (count < 1 || count > MaxRechunkSources) return DeltaError::Damaged;
    for (int i = 0; i < count; ++i)
      if (!in.Read64(sources[i].Offset) || !in.Read64(sources[i].Start) ||
          !in.Read64(sources[i].Length))
        return in.Error();
    uint64_t contentLength;
    uint8_t form;
    uint32_t wordBits;
    if (!in.Read64(contentLength) || !in.Read(&form, 1) || !in.Read32(wordBits))
      return in.Error();
    int64_t word = int32_t(wordBits);
    uint64_t bodySize = uint64_t(word < 0 ? -word : word);
    bool raw = form == RawChunkForm;
    if ((!raw && form > 9) || (raw != (word < 0)) || contentLength > MaxChunkBytes ||
        (raw && contentLength != bodySize) || Left() < 4 || bodySize > Left() - 4)
      return DeltaError::Damaged;
    std::string content;
    if (DeltaError e = OldContents(sources, count, content); e != DeltaError::None) return e;
    MemorySource old(content);
    uint8_t wordBytes[4];
    PutLe32(wordBytes, wordBits);
    if (!Out(wordBytes, 4)) return failure;
    const uint64_t bodyEnd = written + bodySize;
    auto body = [&](const uint8_t* data, size_t size) {
      return size > bodyEnd - written ? Fail(DeltaError::Damaged) : Out(data, size);
    };
    DeltaError e;
    if (raw) {
      e = Controls(old, contentLength, body);
    } else {
      TDeflateParams params = header.Deflate;
      params.Level = form;
      ChunkDeflater deflater(params, body);
      e = Controls(old, contentLength, [&](const uint8_t* d, size_t n) { return deflater.Feed(d, n); });
      if (e == DeltaError::None && !deflater.Finish()) e = Refused();
    }
    if (e == DeltaError::None && written != bodyEnd) e = DeltaError::Damaged;
    return e;
  }

  DeltaError Run() {
    if (!a || !b) return DeltaError::TooLarge;
    for (;;) {
      uint8_t type;
      if (!in.Read(&type, 1)) return in.Error();
      DeltaError e;
      switch (DeltaRecord(type)) {
        case DeltaRecord::End:
          if (written != header.NewSize) return DeltaError::Damaged;
          return in.AtEnd() ? DeltaError::None : in.Error();
        case DeltaRecord::CopyOld: e = CopyOld(); break;
        case DeltaRecord::Literal: e = Literal(); break;
        case DeltaRecord::Diff: e = Diff(); break;
        case DeltaRecord::Rechunk: e = Rechunk(); break;
        default: return DeltaError::Damaged;
      }
      if (e != DeltaError::None) return e;
    }
  }
};
}  // namespace

const char* DeltaErrorText(DeltaError error) {
  switch (error) {
    case DeltaError::None: return "no error";
    case DeltaError::NotDelta: return "not a delta of this version";
    case DeltaError::Damaged: return "the delta is damaged";
    case DeltaError::Truncated: return "the delta is cut short";
    case DeltaError::WrongBase: return "the base is not the one the delta was made from";
    case DeltaError::NotApplicable: return "the delta was made with another zlib version";
    case DeltaError::TooLarge: return "no memory for a chunk of the base";
    case DeltaError::SinkFailed: return "the rebuilt file could not be written";
  }
  return "unknown delta error";
}

DeltaError ReadDeltaHeader(ByteSource& delta, TDeltaHeader& header, size_t& headerBytes) {
  uint8_t bytes[DeltaFixedHeaderBytes + MaxZlibVersionText];
  size_t got = delta.ReadAt(0, bytes, sizeof bytes);
  switch (DecodeDeltaHeader(bytes, got, header, headerBytes)) {
    case DeltaHeaderResult::Ok: return DeltaError::None;
    case DeltaHeaderResult::Truncated: return DeltaError::Truncated;
    case DeltaHeaderResult::Damaged: return DeltaError::Damaged;
    default: return DeltaError::NotDelta;
  }
}

DeltaError ApplyDelta(ByteSource& delta, ByteSource& base, DeltaSink sink,
                      TDeltaHeader& header, FunctionRef<void()> pump) {
  size_t headerBytes = 0;
  if (DeltaError e = ReadDeltaHeader(delta, header, headerBytes); e != DeltaError::None) return e;
  if (!DeltaApplicable(header, zlibVersion())) return DeltaError::NotApplicable;
  if (base.Size() != header.OldSize) return DeltaError::WrongBase;
  DeltaStream in(delta, headerBytes);
  Patcher patcher{in, base, header, sink, pump};
  return patcher.Run();
}
