#pragma once
// Volume files written under temporary names beside their final names; Commit renames them all,
// and anything not committed is removed, so that a failed build leaves nothing behind.
#include <cstdio>
#include <string>
#include <vector>

#include "package/package_writer.h"

class FileVolumes final : public VolumeOutput {
public:
  explicit FileVolumes(std::string firstVolume);
  ~FileVolumes() override;
  FileVolumes(const FileVolumes&) = delete;
  FileVolumes& operator=(const FileVolumes&) = delete;

  bool Create(int volume) override;
  bool Append(std::string_view bytes) override;
  bool Overwrite(int volume, uint64_t offset, std::string_view bytes) override;
  bool Finish() override;

  bool Commit(std::string& error);  // renames every volume to its final name
  void Discard();                   // removes what was written
  std::string FinalName(int volume) const;
  uint64_t TotalBytes() const { return total_; }

private:
  std::string TempName(int volume) const;
  bool CloseCurrent();

  std::string first_;
  std::string tempSuffix_;
  std::vector<std::string> temps_;
  std::vector<std::string> committed_;
  std::FILE* current_ = nullptr;
  uint64_t total_ = 0;
};
