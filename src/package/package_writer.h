#pragma once
// Assembling setup packages: header blocks, file chunks, trailers, checksums, the package end in
// the stub's header, tokens and the split into volume files. The builder and the tests build
// packages through this one piece of code.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/chunk.h"
#include "package/package_format.h"
#include "util/sha256.h"

// Tokens. An identity of up to TokenShortPayload bytes gives the usual 34-character token;
// longer ones give a token of 2 * (identity length + 5) characters. DecodeToken returns the
// identity; random supplies the key and the filler, so two tokens of one identity differ as text.
constexpr size_t TokenShortPayload = 12;
constexpr size_t TokenMaxPayload = 200;
std::string EncodeToken(const std::string& identity, const std::function<uint32_t()>& random);

// A delimited list of the items, delimited by the first candidate character that occurs in no
// item ("|" in practice). Empty when every candidate occurs or an item holds NUL.
std::string MakeList(const std::vector<std::string>& items);

struct LanguageSection {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Texts;  // key, value
};
// Empty text when a name, key or value holds a byte the block uses as a delimiter (0, 1, 2) or
// a key is empty or holds "=".
std::string EncodeLanguageBlock(const std::vector<LanguageSection>& sections);

struct PackageConfig {
  // A package without auto-update carries only the scheme and the bare extensions.
  std::string UpdateUrl = "http:";
  std::string InfoFileName = ".info";
  std::string AgentFileName = ".exe";
  std::string PackageToken;
  bool Hidden = false;
  // The first setup leaves a copy of itself beside the agent it writes. An item after the ones
  // every stub reads, and present only when set, so that stubs that know nothing of it skip it
  // and a package without it stays as it always was.
  bool KeepBase = false;
};
std::string EncodeConfigBlock(const PackageConfig& config);

struct DownloadInfo {
  std::string Url;
  std::string FileName;
  bool Always = false;
  std::string Token;
  uint64_t Size = 0;
};
std::string EncodeDownloadBlock(const DownloadInfo& info);

// MS-DOS date and time (date in the high word); years outside 1980..2107 are clamped.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);
struct DosFields {
  int Year, Month, Day, Hour, Minute, Second;
};
DosFields SplitDosDateTime(uint32_t value);

// A file record: "|name|dosdatetime|", NUL, content. The name may carry the launch marker.
std::string FileRecord(const std::string& name, uint32_t dosDateTime, std::string_view content);
// A chunk: signed 32-bit length and body. The body is always a zlib stream, whose Adler-32 the
// stub checks: a record that does not compress, and every record at level 0, goes into stored
// deflate blocks. Only with rawStore are such records written as they are (negative length),
// which nothing checks.
EZLibError EncodeChunk(const std::string& record, int level, bool rawStore, std::string& chunk);

// A chunk encoded apart from the writer: the builder compresses on several threads and hands
// the results to the writer in their order. Safe to call from any thread.
struct PreparedChunk {
  std::string File;          // the name without the launch marker, for the space table
  std::string Bytes;         // length word and body
  uint64_t ContentSize = 0;  // the file bytes it carries
  std::string Error;         // not empty: the chunk cannot be written, and why
};
PreparedChunk PrepareChunk(const std::string& name, uint32_t dosDateTime,
                           std::string_view content, int level, bool rawStore);

// Bytes the files take unrounded ([0]) and on clusters of 256 << i bytes ([i]); clamped to the
// largest multiple of the cluster size that fits 32 bits.
std::array<uint32_t, 9> SpaceTable(const std::vector<uint64_t>& fileSizes);

// The package checksum of a whole volume file, computed as the reader computes it.
uint32_t VolumeChecksum(std::string_view fileBytes, uint32_t trailerSize);
// The stub and the reader find the PE signature at the fixed offset 256, while linkers put it
// where they like (0x80 is usual). Moves the PE, optional and section headers of the image to
// 256 and points the DOS header there; section data does not move. False when the image is no
// PE image or its header area has no room.
bool PlacePeHeaderAt256(std::string& image);
// Writes PackageEnd (high word at 248, low word at 252) into an executable image.
void PutPackageEnd(std::string& image, uint64_t end);

// Where the volume files go. Volume numbers start at 1.
class VolumeOutput {
public:
  virtual ~VolumeOutput() = default;
  virtual bool Create(int volume) = 0;                 // ends the previous volume
  virtual bool Append(std::string_view bytes) = 0;     // to the volume created last
  virtual bool Overwrite(int volume, uint64_t offset, std::string_view bytes) = 0;
  virtual bool Finish() = 0;                           // ends the last volume
};

class MemoryVolumes final : public VolumeOutput {
public:
  std::vector<std::string> Volumes;
  bool Create(int volume) override;
  bool Append(std::string_view bytes) override;
  bool Overwrite(int volume, uint64_t offset, std::string_view bytes) override;
  bool Finish() override { return true; }
};

struct PackageLayout {
  std::string LangBlock;
  std::string ConfigBlock;
  std::string DownloadBlock;  // empty: two header blocks
  uint8_t Options = 0;        // MoreVolumes is set by the writer
  bool DownloadMode = false;
  bool AskBeforeDownload = false;
  bool CreateAgent = false;
  int Level = 9;               // 0: chunks stored (in zlib's own format unless RawStore)
  bool RawStore = false;       // store without any check what does not compress
  uint64_t MaxVolumeSize = 0;  // 0: one file
  // With a volume size: volume 1 records every later volume's size and SHA-256 (volume_list.h).
  // ChunkCount and ChunkBytesBound (how many chunks, and at most how many bytes they take with
  // their length words) size the room it reserves for the list.
  bool VolumeList = false;
  uint64_t ChunkCount = 0;
  uint64_t ChunkBytesBound = 0;
};

// At most how many bytes a chunk of a record of that size takes, length word included,
// compressed or stored at any level.
uint64_t ChunkBytesBound(uint64_t recordSize);

// Writes a package: Begin with the stub image, the chunks of every file in order, Finish.
// FilesCount counts the progress steps the stub makes: one per file (the first chunk of a
// name) and one per further volume. Chunks never straddle volumes.
class PackageWriter {
public:
  PackageWriter(VolumeOutput& out, PackageLayout layout);
  bool Begin(const std::string& stubImage);
  // name may carry the launch marker ("Engine.exe* /X"); the part before "*" is the file name.
  bool AddChunk(const std::string& name, uint32_t dosDateTime, std::string_view content);
  // The same for a chunk made by PrepareChunk with this layout's level and raw store.
  bool AddPrepared(const PreparedChunk& chunk);
  const PackageLayout& Layout() const { return layout_; }
  bool Finish();

  const std::string& Error() const { return error_; }
  int VolumeCount() const { return int(volumes_.size()); }
  int32_t FilesCount() const;
  const std::array<uint32_t, 9>& SpaceNeeded() const { return space_; }

private:
  struct Volume {
    uint64_t Size = 0;
    bool HasChunks = false;
    bool More = false;
    uint32_t Checksum = NoChecksum;
    bool Small = true;  // still small enough to carry a checksum
    std::string Head;   // the volume's bytes while it is small
    Sha256 Hash;        // every byte but the trailer (later volumes, with a volume list)
  };
  bool Fail(std::string text);
  bool Put(std::string_view bytes, bool hashed = true);
  bool ReserveVolumeList(uint64_t head);
  bool WriteVolumeList();
  bool NewVolume();
  bool CloseVolume(bool more);
  bool Fits(uint64_t bytes) const;
  TPackTrailer TrailerFor(size_t index) const;

  VolumeOutput& out_;
  PackageLayout layout_;
  std::vector<Volume> volumes_;
  std::map<std::string, uint64_t> fileSizes_;  // by upper-case file name
  std::array<uint32_t, 9> space_{};
  uint32_t packageStart_ = 0;
  size_t listCapacity_ = 0;  // entries the volume list has room for; 0: no list
  uint64_t listAt_ = 0;      // offset of the list chunk in volume 1
  bool open_ = false;
  std::string error_;
};
