// TGFileInfo: the header blocks of a package and the items of its configuration and download
// blocks.
#include "package/package_reader.h"
#include "util/sub.h"

namespace {
// A block is a 32-bit length and that many bytes. The length is checked against the bytes
// left before the trailer before anything is allocated.
bool ReadBlock(ByteSource& file, uint64_t& pos, uint64_t limit, std::string& block) {
  uint8_t word[4];
  if (pos > limit || limit - pos < 4 || file.ReadAt(pos, word, 4) != 4) return false;
  uint32_t length = GetLe32(word);
  if (length > limit - pos - 4) return false;
  block.assign(length, '\0');
  // A short read leaves the rest of the block at zero.
  if (length > 0) file.ReadAt(pos + 4, block.data(), length);
  pos += 4 + uint64_t(length);
  return true;
}
}  // namespace

TGFileInfo::TGFileInfo(const std::string& fileName) {
  FileSource file(fileName);
  if (file.IsOpen()) Read(file);
}

TGFileInfo::TGFileInfo(ByteSource& file) { Read(file); }

void TGFileInfo::Clear() {
  Trailer = TPackTrailer{};
  LangBlock.clear();
  ConfigBlock.clear();
  DownloadBlock.clear();
}

// Anything that does not fit inside the file makes it a file without a package: callers
// trust HasPackage() and the flags, so a half-read package must not show through.
void TGFileInfo::Read(ByteSource& file) {
  Clear();
  TrailerLocation loc = LocateTrailer(file);
  TPackTrailer trailer = ReadTrailer(file);
  if (!loc.Found || trailer.Magic != PackageMagic) return;
  uint64_t pos = trailer.PackageStart;
  bool ok = ReadBlock(file, pos, loc.Offset, LangBlock) &&
            ReadBlock(file, pos, loc.Offset, ConfigBlock) &&
            (trailer.BlockCount < 3 || ReadBlock(file, pos, loc.Offset, DownloadBlock));
  if (!ok || pos > UINT32_MAX) {  // PackageStart is a 32-bit offset
    Clear();
    return;
  }
  Trailer = trailer;
  Trailer.PackageStart = uint32_t(pos);  // now the first file chunk
}

double RequiredSpaceFor(const TPackTrailer& trailer, uint32_t clusterSize) {
  double result = trailer.SpaceNeeded[0];
  for (int i = 1; i <= 8; ++i)
    if (uint64_t(clusterSize) >= (uint64_t(256) << i)) result = trailer.SpaceNeeded[i];
  return result;
}

namespace {
std::string AfterLastSeparator(const std::string& name) {
  size_t cut = name.find_last_of("\\:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}
}  // namespace

std::string TGFileInfo::UpdateUrl() const { return SUB::Item(ConfigBlock, 0); }
std::string TGFileInfo::InfoFileName() const { return AfterLastSeparator(SUB::Item(ConfigBlock, 1)); }

std::string OriginalFileNameOf(const std::string& infoFileName) {
  std::string name = AfterLastSeparator(infoFileName);
  return name.substr(0, name.find('.')) + ".original";
}

std::string TGFileInfo::OriginalFileName() const { return OriginalFileNameOf(InfoFileName()); }

std::string TGFileInfo::AgentFileName() const { return SUB::Item(ConfigBlock, 2); }

std::string TGFileInfo::PackageToken(bool decode) const {
  std::string token = SUB::Item(ConfigBlock, 3);
  return decode ? DecodeToken(token) : token;
}

bool TGFileInfo::Hidden() const { return SUB::Item(ConfigBlock, 4) == "1"; }
bool TGFileInfo::KeepBase() const { return SUB::Item(ConfigBlock, 5) == "1"; }
std::string TGFileInfo::DownloadUrl() const { return SUB::Item(DownloadBlock, 0); }
std::string TGFileInfo::DownloadFileName() const { return SUB::Item(DownloadBlock, 1); }
bool TGFileInfo::DownloadOnly() const { return SUB::Item(DownloadBlock, 2) == "1"; }

std::string TGFileInfo::DownloadToken(bool decode) const {
  std::string token = SUB::Item(DownloadBlock, 3);
  return decode ? DecodeToken(token) : token;
}

std::string TGFileInfo::DownloadSize() const { return SUB::Item(DownloadBlock, 4); }
