#include "package/chunk.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

#include "util/buffer.h"
#include "util/file_name_rule.h"
#include "util/text.h"
#include "util/function_ref.h"

std::string ZLibErrorText(int code) {
  switch (code) {
    case Z_ERRNO: return "file error";
    case Z_STREAM_ERROR: return "stream error";
    case Z_DATA_ERROR: return "data error";
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "buffer error";
    case Z_VERSION_ERROR: return "incompatible version";
    case Z_NEED_DICT: return "need dictionary";
    default: return "zlib error " + std::to_string(code);
  }
}

namespace {
// Ends the inflate stream on every way out.
struct InflateStream {
  z_stream z{};
  int initCode;
  InflateStream() : initCode(inflateInit(&z)) {}
  ~InflateStream() {
    if (initCode == Z_OK) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

// Output space handed to one inflate call, so that the pump runs regularly on big chunks.
constexpr size_t InflateStep = size_t(1) << 20;

// The buffer never grows beyond one byte more than allowed, which is how an over-long stream
// is noticed without inflating it further.
size_t BufferLimit(size_t maxOutput) {
  return maxOutput < std::string().max_size() ? maxOutput + 1 : maxOutput;
}

// Doubling keeps the total copying linear in the output size.
bool Grow(std::string& out, size_t maxOutput) {
  size_t limit = BufferLimit(maxOutput);
  return TryResize(out, out.size() > limit / 2 ? limit : out.size() * 2);
}

EZLibError Failed(std::string& out, int code) {
  out.clear();
  return EZLibError{code};
}
}  // namespace

EZLibError DecompressChunk(const std::string& compressed, std::string& out,
                           FunctionRef<void()> pump, size_t maxOutput) {
  out.clear();
  InflateStream s;
  if (s.initCode != Z_OK) return Failed(out, s.initCode);
  s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  if (compressed.size() > uInt(-1)) return Failed(out, Z_BUF_ERROR);
  s.z.avail_in = uInt(compressed.size());
  size_t first = std::max<size_t>(256, (compressed.size() + 255) / 256 * 256);
  if (!TryResize(out, std::min(first, BufferLimit(maxOutput)))) return Failed(out, Z_MEM_ERROR);
  size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (produced > maxOutput || !Grow(out, maxOutput)) return Failed(out, Z_MEM_ERROR);
    }
    size_t room = std::min(out.size() - produced, InflateStep);
    s.z.next_out = reinterpret_cast<Bytef*>(&out[produced]);
    s.z.avail_out = uInt(room);
    int rc = inflate(&s.z, Z_NO_FLUSH);
    produced += room - s.z.avail_out;
    if (produced > maxOutput) return Failed(out, Z_MEM_ERROR);
    if (rc == Z_STREAM_END) break;
    // A preset dictionary is never used by the builder: such a stream is not ours.
    if (rc == Z_NEED_DICT) return Failed(out, Z_DATA_ERROR);
    // A stream cut short ends with Z_BUF_ERROR: no input left and no stream end.
    if (rc != Z_OK) return Failed(out, rc);
    if (pump) pump();
  }
  out.resize(produced);
  return {};
}


void SplitRecord(const std::string& record, std::string& header, std::string& content) {
  size_t nul = record.find('\0');
  if (nul == std::string::npos) {
    header.clear();
    content = record;
    return;
  }
  header = record.substr(0, nul);
  content = record.substr(nul + 1);
}

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

bool IsSafeEntryName(const std::string& name) {
  // 259 characters is the longest path the classic Windows calls take; a relative name that
  // alone reaches it can never be written below a target folder.
  if (name.empty() || name.size() > 259 || IsSeparator(name.front())) return false;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (!IsSafeFileName(std::string_view(name).substr(start, end - start))) return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

std::string VolumeBaseName(const std::string& sourceFile) {
  if (sourceFile.size() >= 4 && sourceFile.ends_with(".001"))
    return sourceFile.substr(0, sourceFile.size() - 4);
  return sourceFile;
}

std::string VolumeFileName(const std::string& baseName, int volumeNumber) {
  if (volumeNumber < 2) return baseName;
  return baseName + "." + PadNumber(volumeNumber, 3);
}
