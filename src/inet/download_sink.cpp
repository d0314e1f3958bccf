/*
 * Appends each block to the caller's string until the limit would be passed; it then empties the
 * string and records the overflow for Reason.
 */
#include "inet/download_sink.h"

MemorySink::MemorySink(std::string& data, uint64_t limit) : data_(data), limit_(limit) {}

bool MemorySink::Write(std::string_view bytes) {
  if (data_.size() > limit_ || bytes.size() > limit_ - data_.size()) {
    overflow_ = true;
    data_.clear();
    return false;
  }
  data_.append(bytes);
  return true;
}

std::string MemorySink::Reason() const {
  if (!overflow_) return "";
  return "more than " + std::to_string(limit_) + " bytes for a download into memory";
}
