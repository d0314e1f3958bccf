/*
 * Writes a package's volume files under temporary names and later renames them into place. Volumes
 * are created strictly in order, so temps_[i] always holds volume i + 1. Append writes only to the
 * volume that is open. Overwrite patches bytes at an offset in any volume already created: it
 * reopens a closed one, or seeks back to the end of the open one. Commit closes the last volume
 * and renames each one in turn, recording every renamed file in committed_. Discard, which the
 * destructor also runs, then deletes both the temporary and the already renamed files.
 */
#include "building/file_volumes.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "common/output_files.h"
#include "common/utf8_path.h"
#include "package/byte_source.h"
#include "package/chunk.h"

namespace {
bool SeekEnd(std::FILE* f) {
#ifdef _WIN32
  return _fseeki64(f, 0, SEEK_END) == 0;
#else
  return fseeko(f, 0, SEEK_END) == 0;
#endif
}
}  // namespace

FileVolumes::FileVolumes(std::string firstVolume) : first_(std::move(firstVolume)) {
  std::random_device random;
  char suffix[24];
  // The random value becomes eight hex digits, so two builds writing the same output are unlikely
  // to pick the same temporary names.
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
  tempSuffix_ = suffix;
}

FileVolumes::~FileVolumes() { Discard(); }

std::string FileVolumes::FinalName(int volume) const {
  // Volume 1, or any number below it, keeps the name given; each later volume takes its name from
  // VolumeFileName applied to that name's base.
  return volume <= 1 ? first_ : VolumeFileName(VolumeBaseName(first_), volume);
}

std::string FileVolumes::TempName(int volume) const { return FinalName(volume) + tempSuffix_; }

bool FileVolumes::CloseCurrent() {
  if (!current_) return true;
  bool ok = std::fclose(current_) == 0;
  current_ = nullptr;
  return ok;
}

bool FileVolumes::Create(int volume) {
  // Volumes must come in order: with two created, only volume 3 is accepted. A failed close of the
  // previous volume also refuses the next one.
  if (!CloseCurrent() || volume != int(temps_.size()) + 1) return false;
  // Only a file this build made is later renamed or removed.
  current_ = CreateNewOutputFile(TempName(volume));
  if (current_) temps_.push_back(TempName(volume));
  return current_ != nullptr;
}

bool FileVolumes::Append(std::string_view bytes) {
  if (!current_ || std::fwrite(bytes.data(), 1, bytes.size(), current_) != bytes.size())
    return false;
  total_ += bytes.size();
  return true;
}

bool FileVolumes::Overwrite(int volume, uint64_t offset, std::string_view bytes) {
  if (volume < 1 || volume > int(temps_.size())) return false;
  // Only the last created volume can still be open. Writing into it moves its position, so it is
  // sought back to the end before the next Append.
  bool current = current_ && volume == int(temps_.size());
  std::FILE* f = current ? current_ : OpenPlainOutputFile(temps_[size_t(volume - 1)], false);
  if (!f) return false;
  bool ok = SeekFile64(f, offset) && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (current) return SeekEnd(f) && ok;
  return std::fclose(f) == 0 && ok;
}

bool FileVolumes::Finish() { return CloseCurrent(); }

bool FileVolumes::Commit(std::string& error) {
  if (!CloseCurrent()) {
    // temps_.size() is the number of the last created volume, the one that was still open.
    error = "cannot write " + FinalName(int(temps_.size()));
    return false;
  }
  for (size_t i = 0; i < temps_.size(); ++i) {
    std::string target = FinalName(int(i + 1));
    std::error_code ec;
    std::filesystem::rename(PathOf(temps_[i]), PathOf(target), ec);
    if (ec) {
      error = "cannot write " + target + " (" + ec.message() + ")";
      return false;
    }
    committed_.push_back(target);
  }
  // Clearing both lists keeps the destructor's Discard from removing the finished volumes.
  temps_.clear();
  committed_.clear();
  return true;
}

// A build that fails half-way through committing removes the volumes it already renamed too:
// a partial set would be worse than none.
void FileVolumes::Discard() {
  CloseCurrent();
  std::error_code ec;
  for (const std::string& path : temps_) std::filesystem::remove(PathOf(path), ec);
  for (const std::string& path : committed_) std::filesystem::remove(PathOf(path), ec);
  temps_.clear();
  committed_.clear();
}
