#pragma once
// Where the bytes of a download go. The transport only calls Write; a false result ends the
// transfer and Reason() says why.
#include <cstdint>
#include <string>
#include <string_view>

class DownloadSink {
public:
  virtual ~DownloadSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
  virtual std::string Reason() const = 0;
};

// Collects the body in memory, refusing to grow past a limit: a server that sends more than a
// data file ever holds must not exhaust the process.
class MemorySink : public DownloadSink {
public:
  MemorySink(std::string& data, uint64_t limit);
  bool Write(std::string_view bytes) override;
  std::string Reason() const override;

private:
  std::string& data_;
  uint64_t limit_;
  bool overflow_ = false;
};
