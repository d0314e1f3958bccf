/*
 * Builds setup packages: token, list and block encoders, file records and chunks, stub image
 * fix-ups, and PackageWriter, which streams volumes through a VolumeOutput. The calls run in
 * order: Begin writes the stub, the header blocks and any reserved volume list; AddChunk or
 * AddPrepared appends chunks, closing the volume and opening the next when one does not fit;
 * Finish computes the set-wide values, fills in the list and rewrites every trailer in place. Each
 * volume keeps its size, a copy of its bytes while small enough to checksum, and a running digest;
 * the first failure is kept.
 */
#include "package/package_writer.h"

#include "package/package_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "package/chunk.h"
#include "package/volume_list.h"
#include "util/sub.h"

#include <zlib.h>

namespace {
char HexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

// Token text: two hexadecimal digits per byte, every character's code raised by 50.
std::string TokenText(const std::vector<uint8_t>& bytes) {
  // Each digit character is shifted by 50: byte 0x3A gives '3' (51) + 50 = 'e' and 'A' (65) + 50 =
  // 's', so "es".
  std::string text;
  for (uint8_t b : bytes) {
    text += char(HexDigit(b >> 4) + 50);
    text += char(HexDigit(b) + 50);
  }
  return text;
}

// The key under which file sizes add up: "a/b.txt" and "A\B.TXT" both give "A\B.TXT", so both
// count as one file.
std::string UpperKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c == '/') c = '\\';
  }
  return key;
}

// A 4-byte little-endian length and then the text: "abc" gives 03 00 00 00 'a' 'b' 'c'.
std::string HeaderBlock(const std::string& text) {
  std::string block(4, '\0');
  PutLe32(reinterpret_cast<uint8_t*>(block.data()), uint32_t(text.size()));
  return block + text;
}

std::string TooLarge(size_t bytes, const std::string& file) {
  return "a chunk of " + std::to_string(bytes) + " bytes of \"" + file + "\" is more than the " +
         std::to_string(MaxChunkBytes) + " bytes the stub holds in memory; use smaller chunks";
}

// The length 3 is needed: built from the literal alone the string would end at its leading NUL and
// hold nothing.
bool HasBlockDelimiter(const std::string& text) {
  return text.find_first_of(std::string("\0\1\2", 3)) != std::string::npos;
}
}  // namespace

// Layout of the decoded bytes: key byte, L, T, L filler bytes, the identity, T - 1 filler
// bytes, the check byte, key byte. L, T and the identity are XORed with the two key bytes'
// XOR; the check byte is the sum of all other stored bytes.
std::string EncodeToken(const std::string& identity, const std::function<uint32_t()>& random) {
  size_t m = identity.size();
  // An empty identity, or one longer than TokenMaxPayload, gives no token at all.
  if (m == 0 || m > TokenMaxPayload) return "";
  // A short identity is padded so that L + T + m comes to TokenShortPayload + 1; a longer one gets
  // fill 1, hence T = 1, L = 0 and n = m + 5.
  size_t fill = m <= TokenShortPayload ? TokenShortPayload + 1 - m : 1;  // L + T, T >= 1
  size_t t = 1 + random() % fill;
  size_t l = fill - t;
  size_t n = l + t + m + 4;
  std::vector<uint8_t> d(n);
  // Every byte starts random, so the key bytes and all filler stay random; only L, T, the identity
  // and the check byte are overwritten below.
  for (uint8_t& b : d) b = uint8_t(random());
  uint8_t k = d[0] ^ d[n - 1];
  d[1] = uint8_t(l) ^ k;
  d[2] = uint8_t(t) ^ k;
  // The identity starts after the key byte, L, T and the L leading filler bytes.
  for (size_t i = 0; i < m; ++i) d[l + 3 + i] = uint8_t(identity[i]) ^ k;
  uint8_t sum = 0;
  // The sum wraps modulo 256 and skips only the check byte's own place, n - 2.
  for (size_t i = 0; i < n; ++i)
    if (i != n - 2) sum = uint8_t(sum + d[i]);
  d[n - 2] = sum;
  return TokenText(d);
}

std::string MakeList(const std::vector<std::string>& items) {
  // SUB builds with NUL as the provisional delimiter and then takes the first free candidate;
  // an item holding NUL, or every candidate, would give a list that reads back wrong.
  static const std::string candidates = "|*~^!@#$&\xFF";
  // True when any item contains c.
  auto holds = [&](char c) {
    return std::any_of(items.begin(), items.end(),
                       [c](const std::string& item) { return item.find(c) != std::string::npos; });
  };
  // At least one candidate must appear in none of the items.
  bool free = std::any_of(candidates.begin(), candidates.end(), [&](char c) { return !holds(c); });
  if (holds('\0') || !free) return "";
  return SUB::FromArray(items);
}

std::string EncodeLanguageBlock(const std::vector<LanguageSection>& sections) {
  // Layout: "\2", then per section "\1Name\1", each "key=value\1", and a closing "\2"; a section
  // "EN" with A=b gives "\2\1EN\1A=b\1\2". No sections give "\2" alone.
  std::string block = "\2";
  for (const LanguageSection& section : sections) {
    // Any name, key or value holding a delimiter byte, and any key that is empty or holds '=',
    // makes the whole block empty instead of a block whose separators would be ambiguous.
    if (section.Name.empty() || HasBlockDelimiter(section.Name)) return "";
    std::string text = "\1" + section.Name + "\1";
    for (const auto& [key, value] : section.Texts) {
      if (key.empty() || key.find('=') != std::string::npos || HasBlockDelimiter(key) ||
          HasBlockDelimiter(value))
        return "";
      text += key + "=" + value + "\1";
    }
    block += text + "\2";
  }
  return block;
}

std::string EncodeConfigBlock(const PackageConfig& c) {
  std::vector<std::string> items = {c.UpdateUrl, c.InfoFileName, c.AgentFileName, c.PackageToken,
                                    c.Hidden ? "1" : "0"};
  // The KeepBase item (index 5) is present only when set; without it the list has five items.
  if (c.KeepBase) items.push_back("1");
  return MakeList(items);
}

std::string EncodeDownloadBlock(const DownloadInfo& d) {
  return MakeList({d.Url, d.FileName, d.Always ? "1" : "0", d.Token, std::to_string(d.Size)});
}

uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  // Years before 1980 or after 2107 clamp to the first and last moments the packed form can hold.
  if (year < 1980) return DosDateTime(1980, 1, 1, 0, 0, 0);
  if (year > 2107) return DosDateTime(2107, 12, 31, 23, 59, 58);
  // Year - 1980 takes 7 bits, month 4 and day 5; 2000-03-15 gives 20 << 9 | 3 << 5 | 15 = 10351.
  uint32_t date = uint32_t(year - 1980) << 9 | uint32_t(month & 15) << 5 | uint32_t(day & 31);
  // Seconds are stored halved: 10:20:31 gives 10 << 11 | 20 << 5 | 15 = 21135, and reads back as
  // 10:20:30.
  uint32_t time = uint32_t(hour & 31) << 11 | uint32_t(minute & 63) << 5 |
                  uint32_t((second / 2) & 31);
  return date << 16 | time;
}

DosFields SplitDosDateTime(uint32_t v) {
  uint32_t date = v >> 16, time = v & 0xFFFF;
  // Seconds come back doubled, so an odd second returns one lower; the fields are not
  // range-checked.
  return {int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31),
          int(time >> 11),       int(time >> 5 & 63), int(time & 31) * 2};
}

// A record is the list of name and decimal time, a NUL, and then the content bytes as they are.
std::string FileRecord(const std::string& name, uint32_t dosDateTime, std::string_view content) {
  std::string record = MakeList({name, std::to_string(dosDateTime)});
  record += '\0';
  record.append(content);
  return record;
}

EZLibError EncodeChunk(const std::string& record, int level, bool rawStore, std::string& chunk) {
  // On any failure the chunk is left empty.
  chunk.clear();
  std::string body;
  EZLibError error;
  if (level > 0) error = CompressChunk(record, level, body);
  if (error) return error;
  // Compression counts only when it makes the record strictly smaller.
  bool gain = level > 0 && body.size() < record.size();
  bool raw = rawStore && !gain;
  // Without a gain and without rawStore, the record goes through level 0, which stores it inside
  // zlib framing.
  if (!raw && !gain) error = CompressChunk(record, 0, body);
  if (error) return error;
  std::string_view stored = raw ? std::string_view(record) : std::string_view(body);
  chunk.assign(4, '\0');
  // A negative length marks a raw record, a positive one zlib data: 100 raw bytes store -100,
  // 0xFFFFFF9C.
  int64_t length = raw ? -int64_t(stored.size()) : int64_t(stored.size());
  PutLe32(reinterpret_cast<uint8_t*>(chunk.data()), uint32_t(int32_t(length)));
  chunk.reserve(4 + stored.size());
  chunk.append(stored);
  return {};
}

// zlib's failures come back as text. (In the builder a failed allocation still throws, through
// this code, to the pipeline that runs it on worker threads and reports it.)
PreparedChunk PrepareChunk(const std::string& name, uint32_t dosDateTime,
                           std::string_view content, int level, bool rawStore) {
  PreparedChunk prepared;
  // Only the part before the first '*' names the file, so "dir\a.txt*x" is checked and counted as
  // "dir\a.txt"; the record keeps the whole name.
  prepared.File = name.substr(0, name.find('*'));
  prepared.ContentSize = content.size();
  const std::string& file = prepared.File;
  if (!IsSafeEntryName(file)) {
    prepared.Error = "unsafe file name \"" + file + "\"";
    return prepared;
  }
  std::string record = FileRecord(name, dosDateTime, content);
  // The record's size is checked before compressing; the stored size is checked again below, as
  // stored blocks can exceed the record.
  if (record.size() > MaxChunkBytes) {
    prepared.Error = TooLarge(record.size(), file);
    return prepared;
  }
  if (EZLibError error = EncodeChunk(record, level, rawStore, prepared.Bytes))
    prepared.Error = "cannot compress \"" + file + "\": " + error.Text();
  // Only without an error: a failed chunk has no bytes, and size() - 4 would wrap around.
  if (prepared.Error.empty() && prepared.Bytes.size() - 4 > MaxChunkBytes)
    prepared.Error = TooLarge(prepared.Bytes.size() - 4, file);
  return prepared;
}

std::array<uint32_t, 9> SpaceTable(const std::vector<uint64_t>& fileSizes) {
  std::array<uint32_t, 9> table{};
  for (int i = 0; i < 9; ++i) {
    // Entry 0 counts bytes unrounded; entries 1 to 8 use clusters of 512 up to 65536 bytes.
    uint64_t cluster = i == 0 ? 1 : uint64_t(256) << i;
    uint64_t total = 0;
    // Each file rounds up to whole clusters: sizes 100 and 600 with 512-byte clusters give 512 +
    // 1024 = 1536.
    for (uint64_t size : fileSizes) total += (size + cluster - 1) / cluster * cluster;
    // The cap is the largest multiple of the cluster that fits 32 bits, so a capped entry is still
    // a whole number of clusters.
    uint64_t limit = uint64_t(UINT32_MAX) / cluster * cluster;
    table[i] = uint32_t(std::min(total, limit));
  }
  return table;
}

uint64_t ChunkBytesBound(uint64_t recordSize) {
  // zlib's bound for any level, stored blocks included, and the length word.
  return 4 + uint64_t(compressBound(uLong(recordSize))) + 16;
}

uint32_t VolumeChecksum(std::string_view file, uint32_t trailerSize) {
  MemorySource source(file.data(), file.size());  // the very arithmetic the stub checks with
  return PackageChecksum(source, trailerSize);
}

namespace {
// Little-endian reads at an offset; the caller makes sure the bytes are there.
uint16_t Le16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
uint32_t Le32(const std::string& s, size_t at) {
  return GetLe32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}
}  // namespace

bool PlacePeHeaderAt256(std::string& image) {
  constexpr size_t target = PeSignatureOffset;
  const std::string signature("PE\0\0", 4);
  // Needs "MZ" and the full 64-byte DOS header, whose offset 0x3C holds the PE header's position.
  if (image.size() < 64 || image.compare(0, 2, "MZ") != 0) return false;
  size_t at = Le32(image, 0x3C);
  // The position must be past the DOS header and leave room for the signature, the file header and
  // 64 bytes of optional header.
  if (at < 64 || at > image.size() || image.size() - at < 24 + 64 ||
      image.compare(at, 4, signature) != 0)
    return false;
  if (at == target) return true;
  size_t optional = Le16(image, at + 20);
  // Signature plus file header make 24 bytes, then the optional header (its size at +20) and 40
  // bytes per section (the count at +6).
  size_t length = 24 + optional + 40 * size_t(Le16(image, at + 6));
  if (optional < 64 || at + length > image.size()) return false;
  size_t sizeOfHeaders = Le32(image, at + 24 + 60);  // same place in PE32 and PE32+
  size_t oldEnd = at + length, newEnd = target + length;
  // The moved headers must still end within SizeOfHeaders and within the image.
  if (newEnd > sizeOfHeaders || newEnd > image.size()) return false;
  // Moving up overwrites what follows the headers: it must be padding.
  if (newEnd > oldEnd && image.find_first_not_of('\0', oldEnd) < newEnd) return false;
  // The headers are copied out first, as the old and new ranges may overlap.
  std::string headers = image.substr(at, length);
  // Zeroing the union of both ranges leaves no stale header bytes behind at either place.
  std::fill(image.begin() + std::ptrdiff_t(std::min(at, target)),
            image.begin() + std::ptrdiff_t(std::max(oldEnd, newEnd)), '\0');
  image.replace(target, length, headers);
  // The DOS header's pointer at 0x3C then names the new place.
  PutLe32(reinterpret_cast<uint8_t*>(image.data()) + 0x3C, uint32_t(target));
  return true;
}

namespace {
// The eight bytes from offset 248: the high word first.
std::string PackageEndBytes(uint64_t end) {
  std::string bytes(8, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  // End 0x100000010 gives 01 00 00 00 at 248 and 10 00 00 00 at 252.
  PutLe32(p, uint32_t(end >> 32));
  PutLe32(p + 4, uint32_t(end));
  return bytes;
}
}  // namespace

void PutPackageEnd(std::string& image, uint64_t end) {
  image.replace(PackageEndHighOffset, 8, PackageEndBytes(end));
}

bool MemoryVolumes::Create(int volume) {
  // Volumes can only be created in order, numbered from 1.
  if (volume != int(Volumes.size()) + 1) return false;
  Volumes.emplace_back();
  return true;
}

bool MemoryVolumes::Append(std::string_view bytes) {
  if (Volumes.empty()) return false;
  Volumes.back().append(bytes);
  return true;
}

bool MemoryVolumes::Overwrite(int volume, uint64_t offset, std::string_view bytes) {
  if (volume < 1 || volume > int(Volumes.size())) return false;
  std::string& v = Volumes[size_t(volume - 1)];
  // The test is written so that offset + size cannot overflow; the bytes must lie wholly inside
  // the volume.
  if (offset > v.size() || bytes.size() > v.size() - offset) return false;
  v.replace(size_t(offset), bytes.size(), bytes);
  return true;
}

PackageWriter::PackageWriter(VolumeOutput& out, PackageLayout layout)
    : out_(out), layout_(std::move(layout)) {}

bool PackageWriter::Fail(std::string text) {
  // Only the first error is kept; returning false lets every caller write return Fail(...).
  if (error_.empty()) error_ = std::move(text);
  return false;
}

int32_t PackageWriter::FilesCount() const {
  // One count per distinct file key plus one per volume after the first: three files over two
  // volumes give 4.
  return int32_t(fileSizes_.size()) + std::max(0, VolumeCount() - 1);
}

bool PackageWriter::Put(std::string_view bytes, bool hashed) {
  Volume& v = volumes_.back();
  if (!out_.Append(bytes))
    return Fail("cannot write volume " + std::to_string(volumes_.size()));
  v.Size += bytes.size();
  // Only later volumes are hashed, and only when a volume list has room for their digests.
  if (hashed && listCapacity_ > 0 && volumes_.size() > 1) v.Hash.Add(bytes);
  // Head mirrors the whole volume while it stays within ChecksumSizeLimit; once a volume passes it
  // the copy is freed and the volume stays not small, so it later gets NoChecksum.
  if (v.Small && v.Size <= ChecksumSizeLimit) {
    v.Head.append(bytes);
  } else if (v.Small) {
    v.Small = false;
    std::string().swap(v.Head);
  }
  return true;
}

bool PackageWriter::NewVolume() {
  volumes_.emplace_back();
  if (!out_.Create(VolumeCount()))
    return Fail("cannot create volume " + std::to_string(VolumeCount()));
  return true;
}

bool PackageWriter::Fits(uint64_t bytes) const {
  // A MaxVolumeSize of 0 means no limit; otherwise room for the trailer is always kept, so with a
  // limit of 1000 and 900 bytes written a chunk of up to 26 bytes fits.
  return layout_.MaxVolumeSize == 0 ||
         volumes_.back().Size + bytes + TrailerBytes <= layout_.MaxVolumeSize;
}

bool PackageWriter::Begin(const std::string& stubImage) {
  // A writer builds a single package: a second Begin fails.
  if (open_ || !volumes_.empty()) return Fail("the package was already begun");
  // The stub must reach past the PE signature, and its size must fit the trailer's 32-bit
  // PackageStart.
  if (stubImage.size() < PeSignatureOffset + 2 || stubImage.size() > UINT32_MAX)
    return Fail("the stub image is not an executable of a usable size");
  if (layout_.LangBlock.empty() || layout_.ConfigBlock.empty())
    return Fail("the language and configuration blocks are required");
  // The header blocks follow the stub directly, so its size is where the package starts.
  packageStart_ = uint32_t(stubImage.size());
  std::string headers = HeaderBlock(layout_.LangBlock) + HeaderBlock(layout_.ConfigBlock);
  if (!layout_.DownloadBlock.empty()) headers += HeaderBlock(layout_.DownloadBlock);
  if (!NewVolume()) return false;
  if (!Fits(stubImage.size() + headers.size()))
    return Fail("the stub and header blocks (" +
                std::to_string(stubImage.size() + headers.size() + TrailerBytes) +
                " bytes with the trailer) do not fit into a volume of " +
                std::to_string(layout_.MaxVolumeSize) + " bytes");
  open_ = Put(stubImage) && Put(headers) &&
          ReserveVolumeList(stubImage.size() + headers.size());
  // Marking volume 1 as holding chunks makes a first chunk that does not fit move to volume 2
  // instead of failing.
  volumes_.back().HasChunks = true;  // the header blocks count as chunks
  return open_;
}

// The list's room: as many entries as the set can have later volumes.
bool PackageWriter::ReserveVolumeList(uint64_t head) {
  // The list is reserved only when asked for and when volumes have a size limit.
  if (!layout_.VolumeList || layout_.MaxVolumeSize == 0) return true;
  const uint64_t largest = ChunkBytesBound(VolumeListRecordSize(size_t(layout_.ChunkCount)));
  // The room is estimated for the whole set, at least one entry, with the list's own largest chunk
  // counted into volume 1.
  listCapacity_ = std::max<size_t>(1, LaterVolumesBound(head + largest, layout_.ChunkBytesBound,
                                                        layout_.ChunkCount, layout_.MaxVolumeSize));
  const std::string record = VolumeListRecord({}, listCapacity_);
  std::string chunk(4, '\0');
  // Stored raw (negative length), so the record's bytes stand verbatim in the file and can be
  // rewritten in place at listAt_, just past the length word.
  PutLe32(reinterpret_cast<uint8_t*>(chunk.data()), uint32_t(-int32_t(record.size())));
  chunk += record;
  if (!Fits(chunk.size()))
    return Fail("the list of " + std::to_string(listCapacity_) + " volumes does not fit into volume 1");
  listAt_ = volumes_.back().Size + 4;
  return Put(chunk);
}

// Every later volume's size and digest, written into the room reserved in volume 1.
bool PackageWriter::WriteVolumeList() {
  if (listCapacity_ == 0) return true;
  std::vector<VolumeDigest> list;
  for (size_t i = 1; i < volumes_.size(); ++i) {
    auto trailer = EncodeTrailer(TrailerFor(i));
    // A copy is finished, so the volume's running hash stays unchanged; adding the final trailer
    // makes the digest cover the whole volume.
    Sha256 hash = volumes_[i].Hash;
    hash.Add(std::string_view(reinterpret_cast<const char*>(trailer.data()), trailer.size()));
    list.push_back({volumes_[i].Size, hash.Finish()});
  }
  const std::string record = VolumeListRecord(list, listCapacity_);
  // An empty record means the set has more later volumes than the reserved room holds.
  if (record.empty())
    return Fail(std::to_string(list.size()) + " later volumes, more than the " +
                std::to_string(listCapacity_) + " volume 1 has room for");
  Volume& first = volumes_.front();
  // Volume 1's copy gets the list too, so its checksum in Finish covers the filled-in bytes.
  if (first.Small) first.Head.replace(size_t(listAt_), record.size(), record);
  if (!out_.Overwrite(1, listAt_, record)) return Fail("cannot write volume 1");
  return true;
}

bool PackageWriter::AddChunk(const std::string& name, uint32_t dosDateTime,
                             std::string_view content) {
  if (!open_) return Fail("no package is open");
  return AddPrepared(PrepareChunk(name, dosDateTime, content, layout_.Level, layout_.RawStore));
}

bool PackageWriter::AddPrepared(const PreparedChunk& prepared) {
  if (!open_) return Fail("no package is open");
  if (!prepared.Error.empty()) return Fail(prepared.Error);
  const std::string& chunk = prepared.Bytes;
  // A new volume is opened only when the current one already has content, so a chunk too large
  // even for an empty volume fails below instead of opening empty volumes.
  if (!Fits(chunk.size()) && volumes_.back().HasChunks) {
    if (!CloseVolume(true) || !NewVolume()) return false;
  }
  if (!Fits(chunk.size()))
    return Fail("a chunk of " + std::to_string(chunk.size()) + " bytes of \"" + prepared.File +
                "\" does not fit into a volume of " + std::to_string(layout_.MaxVolumeSize) +
                " bytes; use smaller chunks");
  if (!Put(chunk)) return false;
  volumes_.back().HasChunks = true;
  // Chunks of the same file add up under one key.
  fileSizes_[UpperKey(prepared.File)] += prepared.ContentSize;
  return true;
}

// Ends the current volume with a provisional trailer; the final trailers, which need the
// whole set's FilesCount and space table, replace them in Finish.
bool PackageWriter::CloseVolume(bool more) {
  Volume& v = volumes_.back();
  v.More = more;
  // Volume 1's size plus trailer goes into the stub's package end, in the file and in the checksum
  // copy alike.
  if (volumes_.size() == 1) {
    uint64_t packageEnd = v.Size + TrailerBytes;
    if (!out_.Overwrite(1, PackageEndHighOffset, PackageEndBytes(packageEnd)))
      return Fail("cannot write volume 1");
    if (v.Small) PutPackageEnd(v.Head, packageEnd);
  }
  // Hashing is off for this write: the digest adds the final trailer in WriteVolumeList instead.
  auto trailer = EncodeTrailer(TrailerFor(volumes_.size() - 1));
  // The trailer is final only in Finish: the digest takes it from there.
  if (!Put(std::string_view(reinterpret_cast<const char*>(trailer.data()), trailer.size()), false))
    return false;
  v.Checksum = v.Small ? VolumeChecksum(v.Head, TrailerBytes) : NoChecksum;
  // Volume 1's list is filled in last: its checksum is taken again then.
  if (!(listCapacity_ > 0 && volumes_.size() == 1)) std::string().swap(v.Head);
  return true;
}

TPackTrailer PackageWriter::TrailerFor(size_t index) const {
  const Volume& v = volumes_[index];
  TPackTrailer t;
  t.Reserved0 = 1;
  t.BlockCount = layout_.DownloadBlock.empty() ? 2 : 3;
  // Only volume 1 carries a package start; later volumes write 0.
  t.PackageStart = index == 0 ? packageStart_ : 0;
  t.FilesCount = FilesCount();
  t.Magic = PackageMagic;
  t.Checksum = v.Checksum;
  t.SpaceNeeded = space_;
  // The more-volumes bit follows the volume itself, whatever the layout's Options say.
  t.Options = uint8_t((layout_.Options & ~OptMoreVolumes) | (v.More ? OptMoreVolumes : 0));
  t.DownloadMode = layout_.DownloadMode;
  t.AskBeforeDownload = layout_.AskBeforeDownload;
  t.CreateAgent = layout_.CreateAgent;
  t.TrailerSize = TrailerBytes;
  return t;
}

bool PackageWriter::Finish() {
  if (!open_) return Fail("no package is open");
  // The writer is closed first, so no chunk can be added even when Finish fails.
  open_ = false;
  if (!CloseVolume(false)) return false;
  std::vector<uint64_t> sizes;
  for (const auto& entry : fileSizes_) sizes.push_back(entry.second);
  // The space table needs every file's total, known only once the last chunk is in.
  space_ = SpaceTable(sizes);
  if (!WriteVolumeList()) return false;
  Volume& first = volumes_.front();
  if (listCapacity_ > 0 && first.Small) {
    first.Checksum = VolumeChecksum(first.Head, TrailerBytes);
    std::string().swap(first.Head);
  }
  for (size_t i = 0; i < volumes_.size(); ++i) {
    auto trailer = EncodeTrailer(TrailerFor(i));
    std::string_view bytes(reinterpret_cast<const char*>(trailer.data()), trailer.size());
    // The final trailers, with the set's FilesCount, space table and checksums, replace the
    // provisional ones in each volume's last 74 bytes.
    if (!out_.Overwrite(int(i + 1), volumes_[i].Size - TrailerBytes, bytes))
      return Fail("cannot write volume " + std::to_string(i + 1));
  }
  if (!out_.Finish()) return Fail("cannot finish volume " + std::to_string(VolumeCount()));
  return true;
}
