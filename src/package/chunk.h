#pragma once
// File chunks: a signed 32-bit length L and |L| bytes, zlib-compressed when L > 0. The record
// inside is a "|name|dosdatetime|" header, one NUL byte, then the content.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// The one exception of the system: a corrupt compressed chunk.
class EZLibError : public std::runtime_error {
public:
  EZLibError(int code, const std::string& text) : std::runtime_error(text), Code(code) {}
  int Code;
};

std::string ZLibErrorText(int code);  // "data error" for -3, ...

// Inflates one zlib stream held in memory. The output grows geometrically; pump runs between
// inflate steps. Output beyond maxOutput raises EZLibError instead of exhausting memory.
std::string DecompressChunk(const std::string& compressed,
                            const std::function<void()>& pump = {},
                            size_t maxOutput = size_t(1) << 30);
std::string CompressChunk(const std::string& record, int level);

// Splits a record at its first NUL: header before it, content after it. No NUL: empty header.
void SplitRecord(const std::string& record, std::string& header, std::string& content);

// True when the chunk name is a plain relative path that stays inside the target folder:
// not empty, no drive, device, stream or UNC part, not absolute, no ".." element.
bool IsSafeEntryName(const std::string& name);

// Volume naming: SourceFile without a final ".001" (case-sensitive) is the base; volume n > 1 is
// base + "." + n written with at least three digits.
std::string VolumeBaseName(const std::string& sourceFile);
std::string VolumeFileName(const std::string& baseName, int volumeNumber);
