#include "package/chunk_deflater.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>

namespace {
// Input reaches deflate in pieces of exactly this size, the last one excepted, and output
// leaves it through a buffer of this size: what deflate writes can depend on both.
constexpr size_t Piece = 64 * 1024;
// At level 0 zlib's block sizes follow the sizes of the buffers it is handed; the one-call
// compression of the builder writes stored blocks of the largest size, which are written here
// directly instead.
constexpr size_t StoredBlock = 65535;
}  // namespace

struct ChunkDeflater::State {
  z_stream z{};
  bool open = false;
  bool failed = false;
  bool stored = false;  // level 0: blocks written here, zlib only counts the Adler-32
  uint32_t adler = 1;
  Sink sink;
  size_t held = 0;
  uint8_t in[Piece];
  uint8_t out[Piece];
};

ChunkDeflater::ChunkDeflater(const TDeflateParams& params, Sink sink)
    : state_(new (std::nothrow) State) {
  if (!state_) return;
  state_->sink = sink;
  if (params.Level == 0 && params.WindowBits == 15) {
    state_->stored = true;
    static const uint8_t Header[2] = {0x78, 0x01};
    state_->failed = !state_->sink(Header, 2);
    return;
  }
  state_->open = deflateInit2(&state_->z, params.Level, Z_DEFLATED, params.WindowBits,
                              params.MemLevel, params.Strategy) == Z_OK;
  state_->failed = !state_->open;
}

ChunkDeflater::~ChunkDeflater() {
  if (state_ && state_->open) deflateEnd(&state_->z);
}

bool ChunkDeflater::Run(bool finish) {
  State& s = *state_;
  s.z.next_in = s.in;
  s.z.avail_in = uInt(s.held);
  for (;;) {
    s.z.next_out = s.out;
    s.z.avail_out = uInt(Piece);
    int rc = deflate(&s.z, finish ? Z_FINISH : Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return s.failed = true, false;
    size_t made = Piece - s.z.avail_out;
    if (made > 0 && !s.sink(s.out, made)) return s.failed = true, false;
    if (rc == Z_STREAM_END) break;
    if (!finish && s.z.avail_in == 0 && made < Piece) break;
  }
  s.held = 0;
  return true;
}

bool ChunkDeflater::StoredBlockOut(bool last) {
  State& s = *state_;
  uint8_t head[5] = {uint8_t(last ? 1 : 0), uint8_t(s.held), uint8_t(s.held >> 8),
                     uint8_t(~s.held), uint8_t(~s.held >> 8)};
  s.adler = uint32_t(adler32(s.adler, s.in, uInt(s.held)));
  bool ok = s.sink(head, 5) && (s.held == 0 || s.sink(s.in, s.held));
  s.held = 0;
  if (ok && last) {
    uint8_t sum[4] = {uint8_t(s.adler >> 24), uint8_t(s.adler >> 16), uint8_t(s.adler >> 8),
                      uint8_t(s.adler)};
    ok = s.sink(sum, 4);
  }
  if (!ok) s.failed = true;
  return ok;
}

bool ChunkDeflater::Feed(const uint8_t* data, size_t size) {
  if (!state_ || state_->failed) return false;
  State& s = *state_;
  while (size > 0) {
    if (s.stored && s.held == StoredBlock && !StoredBlockOut(false)) return false;
    size_t room = (s.stored ? StoredBlock : Piece) - s.held;
    size_t take = size < room ? size : room;
    std::memcpy(s.in + s.held, data, take);
    s.held += take;
    data += take;
    size -= take;
    if (!s.stored && s.held == Piece && !Run(false)) return false;
  }
  return true;
}

bool ChunkDeflater::Finish() {
  if (!state_ || state_->failed) return false;
  return state_->stored ? StoredBlockOut(true) : Run(true);
}

bool DeflateRecord(const TDeflateParams& params, const uint8_t* data, size_t size,
                   std::string& out) {
  out.clear();
  auto append = [&](const uint8_t* bytes, size_t n) {
    out.append(reinterpret_cast<const char*>(bytes), n);
    return true;
  };
  ChunkDeflater deflater(params, append);
  return deflater.Feed(data, size) && deflater.Finish();
}
