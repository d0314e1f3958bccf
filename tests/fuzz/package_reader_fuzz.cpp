// Arbitrary bytes as a package file: the reader and the extraction's chunk walk must stay
// inside them and never crash.
#include <string>

#include "fuzz_check.h"
#include "package/chunk.h"
#include "package/package_reader.h"
#include "package/volume_walk.h"

namespace {
// Resetting the chosen section first makes LangString choose again for this languageId, rather
// than reuse a choice made for other bytes.
void UseAccessors(const TGFileInfo& info, int languageId) {
  ResetChosenLanguageSection();
  SetUserLanguageId(languageId);
  // sink only keeps the calls from being dropped. Its value is never checked.
  size_t sink = 0;
  sink += info.LangString("s1", "default").size();
  sink += size_t(info.Charset()) + size_t(info.FontSize()) + info.FontName().size();
  sink += info.UpdateUrl().size() + info.InfoFileName().size() + info.OriginalFileName().size();
  sink += info.AgentFileName().size() + info.DownloadUrl().size() + info.DownloadFileName().size();
  sink += info.DownloadSize().size() + info.Hidden() + info.DownloadOnly();
  sink += info.ConfirmTempDrive() + info.SpanCd() + info.ShowActivityBar() + info.AgentLog();
  sink += info.DownloadMode() + info.AskBeforeDownload() + info.CreateAgent() + info.IsAgent();
  sink += info.PackageToken(true).size() + info.DownloadToken(true).size();
  sink += size_t(RequiredSpaceFor(info.Trailer, uint32_t(languageId) << 6));
  (void)sink;  // the calls are what is tested
  std::string info1 = info.InfoFileName(), original = info.OriginalFileName();
  // The information file name must hold no backslash or colon. The original file name's first dot
  // must stand exactly nine characters before its end.
  Check(info1.find_first_of("\\:") == std::string::npos);
  Check(original.find('.') == original.size() - 9);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(data, size);
  IsPortableExecutable(source);
  // ReadPackageEnd and LocateTrailer read the same bytes on their own. A found trailer must end at
  // its package end, inside the input. A nonzero end from ReadPackageEnd must agree with it.
  uint64_t packageEnd = ReadPackageEnd(source);
  TrailerLocation loc = LocateTrailer(source);
  if (loc.Found) {
    Check(loc.PackageEnd <= size && loc.Offset + loc.StoredSize == loc.PackageEnd);
    Check(packageEnd == 0 || packageEnd == loc.PackageEnd);
  }
  TPackTrailer trailer = ReadTrailer(source);
  // Bytes without a locatable trailer give an all-default trailer.
  Check(loc.Found || trailer == TPackTrailer{});
  PackageChecksum(source, trailer.TrailerSize);
  // The checksum is taken over the trailer's stated size and over the whole input. Neither result
  // is checked.
  PackageChecksum(source, uint32_t(size));

  TGFileInfo info(source);
  size_t blocks = info.LangBlock.size() + info.ConfigBlock.size() + info.DownloadBlock.size();
  // Together the three blocks can never hold more bytes than the input.
  Check(blocks <= size);
  // A package starts no later than its trailer. Without one, nothing is read into the trailer or
  // the blocks.
  if (info.HasPackage()) Check(info.Trailer.PackageStart <= loc.Offset);
  else Check(info.Trailer == TPackTrailer{} && blocks == 0);
  // The language id takes the first byte plus the low four bits of the second as bits 8 to 11, so
  // it runs 0 to 4095: bytes 09 14 give 9 | 4 << 8 = 1033. Empty input uses 9.
  int languageId = size > 0 ? data[0] | (size > 1 ? (data[1] & 0x0F) << 8 : 0) : 9;
  UseAccessors(info, languageId);

  TVolumeCheck volume = CheckVolume(source);
  Check(volume.DataEnd <= volume.End && volume.End <= size);
  // Chunks are walked only when the volume's trailer carries PackageMagic.
  if (volume.Trailer.Magic == PackageMagic) {
    TChunkCursor cursor;
    size_t records = 0;
    EZLibError error;
    bool whole = WalkFileChunks(source, volume, cursor, {}, [&](std::string&) { ++records; }, error);
    Check(!whole || !error);  // an error comes only with a walk that stopped
    // The walk may report at most one record for each four bytes of input.
    Check(records <= size / 4);
  }

  // The same bytes as texts: a token and a language block.
  std::string text(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
  // At most the first 4096 bytes are read again as a token and as a language block.
  DecodeToken(text);
  TGFileInfo asBlock;
  asBlock.LangBlock = text;
  UseAccessors(asBlock, languageId);
  return 0;
}
