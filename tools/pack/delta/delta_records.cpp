/*
 * Appends each delta record as a one-byte kind followed by fixed-width little-endian fields.
 * FinishDelta closes the list with End, compresses it as one stream and puts the encoded header in
 * front.
 */
#include "delta/delta_records.h"

#include <zlib.h>

#include <stdexcept>

#include "package/chunk.h"

void DeltaRecords::Put64(uint64_t v) {
  // The lowest byte comes first: 0x0102 goes in as 02 01 followed by six zero bytes.
  for (int i = 0; i < 8; ++i) bytes_ += char(uint8_t(v >> (8 * i)));
}

void DeltaRecords::CopyOld(uint64_t offset, uint64_t length) {
  bytes_ += char(DeltaRecord::CopyOld);
  Put64(offset);
  Put64(length);
}

void DeltaRecords::Literal(const std::string& bytes) {
  bytes_ += char(DeltaRecord::Literal);
  Put64(bytes.size());
  bytes_ += bytes;
}

void DeltaRecords::Diff(uint64_t offset, uint64_t length, uint64_t newLength,
                        const std::string& controls) {
  bytes_ += char(DeltaRecord::Diff);
  Put64(offset);
  Put64(length);
  Put64(newLength);
  bytes_ += controls;
}

void DeltaRecords::Rechunk(const std::vector<TRechunkSource>& sources, uint64_t contentLength,
                           uint8_t form, int32_t lengthWord, const std::string& controls) {
  bytes_ += char(DeltaRecord::Rechunk);
  // The source count takes one byte, and each source then takes three 8-byte fields.
  bytes_ += char(uint8_t(sources.size()));
  for (const TRechunkSource& s : sources) {
    Put64(s.Offset);
    Put64(s.Start);
    Put64(s.Length);
  }
  Put64(contentLength);
  bytes_ += char(form);
  uint32_t word = uint32_t(lengthWord);
  for (int i = 0; i < 4; ++i) bytes_ += char(uint8_t(word >> (8 * i)));
  bytes_ += controls;
}

std::string FinishDelta(const TDeltaHeader& header, DeltaRecords records) {
  std::string all = records.Take();
  all += char(DeltaRecord::End);
  std::string packed;
  // A nonzero result from CompressChunk is taken as failure and throws rather than returning a
  // partial delta.
  if (CompressChunk(all, 9, packed)) throw std::runtime_error("cannot compress the delta");
  return EncodeDeltaHeader(header) + packed;
}
