#pragma once
// The package reader: finds the trailer of a stub executable or volume file, reads its header
// blocks and answers the trailer's settings and the blocks' items.
#include <cstdint>
#include <string>

#include "package/byte_source.h"
#include "package/package_format.h"

bool IsPortableExecutable(ByteSource& file);   // "MZ" at 0 and "PE" at 256
uint64_t ReadPackageEnd(ByteSource& file);     // 0 = not set (or not an executable)

// Where the package of a file ends and where its trailer starts. Found is false when the
// trailer cannot lie inside the file: a PackageEnd past the end of the file, a file shorter
// than the size word, or a size word below 4 or beyond the start of the file.
struct TrailerLocation {
  bool Found = false;
  uint64_t PackageEnd = 0;  // offset just past the trailer
  uint64_t Offset = 0;      // first byte of the trailer
  uint32_t StoredSize = 0;  // the trailer's own size word
};
TrailerLocation LocateTrailer(ByteSource& file);

// A file whose trailer cannot be located gives an all-zero trailer (no Magic).
TPackTrailer ReadTrailer(ByteSource& file);
TPackTrailer ReadTrailer(const std::string& fileName);
// 0 when the named file cannot be opened.
uint32_t PackageChecksum(ByteSource& file, uint32_t trailerSize);
uint32_t PackageChecksum(const std::string& fileName, uint32_t trailerSize);
std::string DecodeToken(const std::string& text);
// The settings file's name for an information file name: every extension replaced by
// ".original" ("Name.x.info" gives "Name.original").
std::string OriginalFileNameOf(const std::string& infoFileName);
// SpaceNeeded entry for a drive with that cluster size (0 = unknown).
double RequiredSpaceFor(const TPackTrailer& trailer, uint32_t clusterSize);

// Reads everything in its constructor and never touches the file again. A file without a
// package, or whose header blocks do not fit between PackageStart and the trailer, gives an
// object with an all-zero trailer (HasPackage() false, every flag false) and empty blocks.
class TGFileInfo {
public:
  TGFileInfo() = default;
  explicit TGFileInfo(const std::string& fileName);
  explicit TGFileInfo(ByteSource& file);

  TPackTrailer Trailer{};
  std::string LangBlock;
  std::string ConfigBlock;
  std::string DownloadBlock;

  bool HasPackage() const { return Trailer.Magic == PackageMagic; }
  double RequiredSpace(const std::string& path) const;  // Win32: asks ClusterSize(path)

  bool ConfirmTempDrive() const { return Trailer.Options & OptConfirmTempDrive; }
  bool SpanCd() const { return Trailer.Options & OptSpanCd; }
  bool ShowActivityBar() const { return Trailer.Options & OptShowActivityBar; }
  bool AgentLog() const { return Trailer.Options & OptAgentLog; }
  bool DownloadMode() const { return Trailer.DownloadMode != 0; }
  bool AskBeforeDownload() const { return Trailer.AskBeforeDownload != 0; }
  bool CreateAgent() const { return Trailer.CreateAgent != 0; }
  bool IsAgent() const { return Trailer.IsAgent != 0; }

  std::string UpdateUrl() const;
  std::string InfoFileName() const;
  std::string OriginalFileName() const;
  std::string AgentFileName() const;
  std::string PackageToken(bool decode) const;
  bool Hidden() const;
  // Whether the setup leaves a copy of itself as the agent's base (configuration item 5).
  bool KeepBase() const;
  std::string DownloadUrl() const;
  std::string DownloadFileName() const;
  bool DownloadOnly() const;
  std::string DownloadToken(bool decode) const;
  std::string DownloadSize() const;

  std::string LangString(const std::string& key, const std::string& def) const;
  int Charset() const;
  int FontSize() const;
  std::string FontName() const;

private:
  void Read(ByteSource& file);
  void Clear();
};

// Bytes per cluster of the drive named by the path's first three characters; 0 on failure.
// Win32 only (package/cluster_size_win32.cpp).
uint32_t ClusterSize(const std::string& path);

// Language section choice. The chosen section is process-wide and kept once chosen; the user's
// primary language id (low 10 bits of the thread locale, 9 when unknown) is set by the stub at
// start, so that portable code and tests can pass any language in.
void SetUserLanguageId(int primaryLanguageId);
int UserLanguageId();
void ResetChosenLanguageSection();  // for tests
std::string LanguageName(int languageId);
// The section of the block for that language, or "*" when none matches (English included).
std::string ChooseLanguageSection(const std::string& langBlock, int languageId);
// The process-wide choice: empty until the first LangString call.
const std::string& ChosenLanguageSection();
