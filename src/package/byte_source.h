#pragma once
// Random-access reading of a package file (or of bytes in memory, for tests and fuzzing).
// Reads never go past Size(); a short result means the end was reached or the read failed.
#include <cstdint>
#include <cstdio>
#include <string>

// Moves a C stream to a 64-bit offset (SEEK_SET) on both platforms.
bool SeekFile64(std::FILE* file, uint64_t offset);

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

class MemorySource final : public ByteSource {
public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit MemorySource(const std::string& bytes) : MemorySource(bytes.data(), bytes.size()) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
  const uint8_t* data_;
  size_t size_;
};

// A file opened for shared reading (other readers and writers are not locked out).
class FileSource final : public ByteSource {
public:
  explicit FileSource(const std::string& path);
  // Takes over a file opened for reading (null: not open); lets a caller open names its own way.
  explicit FileSource(std::FILE* file);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};
