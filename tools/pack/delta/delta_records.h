#pragma once
// Writes the records of a delta and the finished delta file (header, then the records as one
// zlib stream).
#include <cstdint>
#include <string>
#include <vector>

#include "package/delta_format.h"

class DeltaRecords {
public:
  void CopyOld(uint64_t offset, uint64_t length);
  void Literal(const std::string& bytes);
  // controls as BsDiff writes them, rebuilding newLength bytes from OLD's window.
  void Diff(uint64_t offset, uint64_t length, uint64_t newLength, const std::string& controls);
  // form: a deflate level, or RawChunkForm. The stretches of the old chunks' records, one
  // after the other, are what the controls patch.
  void Rechunk(const std::vector<TRechunkSource>& sources, uint64_t contentLength, uint8_t form,
               int32_t lengthWord, const std::string& controls);
  void Append(const DeltaRecords& other) { bytes_ += other.bytes_; }
  const std::string& Bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

private:
  void Put64(uint64_t v);
  std::string bytes_;
};

// The delta file: the header and the records with their End, deflated at level 9.
std::string FinishDelta(const TDeltaHeader& header, DeltaRecords records);
