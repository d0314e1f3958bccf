#pragma once
// File chunks: a signed 32-bit length L and |L| bytes, zlib-compressed when L > 0. The record
// inside is a "|name|dosdatetime|" header, one NUL byte, then the content.
#include <cstdint>
#include <functional>
#include <string>

#include "util/function_ref.h"

std::string ZLibErrorText(int code);  // "data error" for -3, ...

// Why a chunk could not be inflated or compressed: zlib's code (Z_DATA_ERROR for a corrupt
// stream, Z_MEM_ERROR for one too large to hold, ...), 0 when nothing went wrong. A result,
// not an exception: the stub is built without them.
struct EZLibError {
  int Code = 0;
  explicit operator bool() const { return Code != 0; }
  std::string Text() const { return ZLibErrorText(Code); }
};

// Inflates one zlib stream held in memory into out. The output grows geometrically; pump runs
// between inflate steps. Output beyond maxOutput is a Z_MEM_ERROR instead of exhausting memory;
// so is a buffer the heap cannot give. out is cleared first (so it is not compressed itself)
// and stays empty on failure.
EZLibError DecompressChunk(const std::string& compressed, std::string& out,
                           FunctionRef<void()> pump = {},
                           size_t maxOutput = size_t(1) << 30);
// The builder's side; kept in its own file so that the stub never links zlib's deflate.
EZLibError CompressChunk(const std::string& record, int level, std::string& out);

// Splits a record at its first NUL: header before it, content after it. No NUL: empty header.
void SplitRecord(const std::string& record, std::string& header, std::string& content);

// True when the chunk name is a plain relative path that stays inside the target folder:
// not empty, no drive, device, stream or UNC part, not absolute, no ".." element.
bool IsSafeEntryName(const std::string& name);

// Volume naming: SourceFile without a final ".001" (case-sensitive) is the base; volume n > 1 is
// base + "." + n written with at least three digits.
std::string VolumeBaseName(const std::string& sourceFile);
std::string VolumeFileName(const std::string& baseName, int volumeNumber);
