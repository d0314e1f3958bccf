/*
 * Implements the list, verify and extract commands on top of WalkPackage. Each command registers
 * callbacks on a PackageVisitor and keeps its results in state the lambdas capture. ReadRecord
 * splits chunk bodies into a header and content. List prints one line per volume and chunk. Verify
 * counts problems during the walk and checks the totals only afterwards. Extract writes records
 * under a folder, appending later chunks of a name to the file made by its first chunk.
 */
#include "inspecting/inspect_commands.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "common/charset_text.h"
#include "common/code_page_convert.h"
#include "common/local_time.h"
#include "common/output_files.h"
#include "common/utf8_path.h"
#include "inspecting/package_walk.h"
#include "package/chunk.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/volume_list.h"
#include "util/sha256.h"
#include "util/sub.h"
#include "util/text.h"

namespace {
// Header and Content come from SplitRecord. Name is header item 0 with any launch marker, File is
// Name cut at the first '*', and Date is header item 1.
struct RecordView {
  std::string Header, Content, Name, File, Date;
};

RecordView ReadRecord(const std::string& record) {
  RecordView r;
  SplitRecord(record, r.Header, r.Content);
  r.Name = SUB::Item(r.Header, 0);
  // "Engine.exe* /S" gives "Engine.exe". Without a '*', find returns npos and the whole name is
  // kept.
  r.File = r.Name.substr(0, r.Name.find('*'));
  r.Date = SUB::Item(r.Header, 1);
  return r;
}

std::string DateText(const std::string& date) {
  int64_t value = StrToInt64Def(date, 0);
  // The date is a decimal DOS date-time. Text that does not parse reads as 0 and gives "no date".
  // A negative value or one over 32 bits is shown as "bad date" with its text.
  if (value <= 0 || value > UINT32_MAX) return value == 0 ? "no date" : "bad date " + date;
  DosFields f = SplitDosDateTime(uint32_t(value));
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.Year, f.Month, f.Day,
                f.Hour, f.Minute, f.Second);
  return text;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ChecksumText(const VolumeView& v) {
  std::string stored = std::to_string(v.Trailer.Checksum);
  // With either checksum unknown, nothing is compared, so the result is neither a match nor a
  // mismatch.
  if (v.Trailer.Checksum == NoChecksum || v.ComputedChecksum == NoChecksum)
    return stored + " (not checked)";
  return stored + (v.Trailer.Checksum == v.ComputedChecksum ? " (matches)" : " (MISMATCH: computed " + std::to_string(v.ComputedChecksum) + ")");
}

std::string FlagsText(const TPackTrailer& t) {
  std::string s;
  const std::pair<bool, const char*> flags[] = {
      {(t.Options & OptConfirmTempDrive) != 0, "ConfirmTempDrive"},
      {(t.Options & OptMoreVolumes) != 0, "MoreVolumes"},
      {(t.Options & OptSpanCd) != 0, "SpanCd"},
      {(t.Options & OptShowActivityBar) != 0, "ShowActivityBar"},
      {(t.Options & OptAgentLog) != 0, "AgentLog"},
      {t.DownloadMode != 0, "DownloadMode"},
      {t.AskBeforeDownload != 0, "AskBeforeDownload"},
      {t.CreateAgent != 0, "CreateAgent"},
      {t.IsAgent != 0, "IsAgent"}};
  // Names are added in the table's order, separated by spaces. The result is "none" when no flag
  // is set.
  for (auto [set, name] : flags)
    if (set) s += std::string(s.empty() ? "" : " ") + name;
  return s.empty() ? "none" : s;
}

void PrintVolume(const VolumeView& v, Console& c) {
  const TPackTrailer& t = v.Trailer;
  c.Out("volume " + std::to_string(v.Number) + ": " + v.Path + ", " + std::to_string(v.FileSize) +
        " bytes" + (v.Executable ? ", executable, PackageEnd " + std::to_string(v.PackageEnd) : ""));
  c.Out("  trailer: BlockCount " + std::to_string(t.BlockCount) + ", PackageStart " +
        std::to_string(t.PackageStart) + ", FilesCount " + std::to_string(t.FilesCount) +
        ", TrailerSize " + std::to_string(t.TrailerSize) + ", Checksum " + ChecksumText(v));
  c.Out("  flags: " + FlagsText(t));
  std::string space;
  for (uint32_t n : t.SpaceNeeded) space.append(" ").append(std::to_string(n));
  c.Out("  SpaceNeeded:" + space);
}

// The code page a section's texts are in: the one of its Charset as the stub reads it, the
// package code page for a Charset the map lacks.
int SectionCodePage(const std::string& section, int packageCodePage) {
  int64_t charset = StrToInt64Def(SUB::Value(section, "Charset", "0", "", true, true), 0);
  // Only values 0 to 255 are looked up. A Charset of 300, or one the map lacks, falls back to
  // packageCodePage.
  auto mapped = charset >= 0 && charset <= 255 ? CodePageOfCharset(int(charset)) : std::nullopt;
  return mapped.value_or(packageCodePage);
}

void PrintBlocks(const TGFileInfo& info, bool texts, int codePage, Console& c) {
  int sections = SUB::Count(info.LangBlock);
  c.Out("language block: " + std::to_string(sections) + " section(s)");
  for (int i = 0; i < sections; ++i) {
    std::string section = SUB::Item(info.LangBlock, i);
    int page = SectionCodePage(section, codePage);
    // Item 0 of a section is its name and the rest are its texts, hence the count minus one. The
    // texts themselves are printed only with the texts option.
    c.Out("  " + DecodeText(SUB::Item(section, 0), page) + ": " +
          std::to_string(SUB::Count(section) - 1) + " texts, code page " + std::to_string(page));
    for (int k = 1; texts && k < SUB::Count(section); ++k)
      c.Out("    " + DecodeText(SUB::Item(section, k), page));
  }
  c.Out("configuration: UpdateUrl " + Quoted(info.UpdateUrl()) + ", InfoFileName " +
        Quoted(SUB::Item(info.ConfigBlock, 1)) + ", AgentFileName " + Quoted(info.AgentFileName()) +
        ", Hidden " + (info.Hidden() ? "1" : "0") + ", KeepBase " + (info.KeepBase() ? "1" : "0"));
  // The token is shown both as stored and decoded, through the false and true arguments.
  c.Out("  PackageToken " + Quoted(info.PackageToken(false)) + " decodes to " +
        Quoted(info.PackageToken(true)));
  if (info.DownloadBlock.empty()) return;
  c.Out("download: DownloadUrl " + Quoted(info.DownloadUrl()) + ", DownloadFileName " +
        Quoted(info.DownloadFileName()) + ", DownloadOnly " + (info.DownloadOnly() ? "1" : "0") +
        ", DownloadSize " + Quoted(info.DownloadSize()));
  c.Out("  DownloadToken " + Quoted(info.DownloadToken(false)) + " decodes to " +
        Quoted(info.DownloadToken(true)));
}

std::string ChunkPlace(const ChunkView& ch) {
  return "chunk " + std::to_string(ch.Index) + " (volume " + std::to_string(ch.Volume) +
         ", offset " + std::to_string(ch.Offset) + ")";
}

// A chunk that fails to inflate or its check, named by the file its record header names.
std::string DamageText(const ChunkView& ch) {
  RecordView r = ReadRecord(ch.Start);
  // An empty header means the record could not be split, so no file name can be given.
  std::string file = r.Header.empty() ? "an unknown file (its header is damaged too)"
                                      : Quoted(r.File);
  return ChunkPlace(ch) + " of " + file + " is damaged: " + ch.Error;
}

std::string ChunkLine(const ChunkView& ch, int codePage) {
  // Header blocks are plain text whatever the sign of their length; file chunks are zlib
  // streams, compressed or stored, when the length is positive.
  std::string kind = ch.Header ? "text" : ch.Checked() ? "zlib, checked" : "raw, unchecked";
  std::string head = "chunk " + std::to_string(ch.Index) + " (volume " + std::to_string(ch.Volume) +
                     ", offset " + std::to_string(ch.Offset) + ", length " +
                     std::to_string(ch.Length) + ", " + kind + "): ";
  if (ch.Header) return head + "header block, " + std::to_string(ch.Body.size()) + " bytes";
  if (!ch.Error.empty()) return head + "DAMAGED: " + DamageText(ch);
  std::vector<VolumeDigest> list;
  // Only volume 1 is checked for the list of later volumes. A body that does not parse as one is
  // taken as a file record.
  if (ch.Volume == 1 && ParseVolumeList(ch.Body, list) == TVolumeList::List)
    return head + "list of " + std::to_string(list.size()) + " later volume(s)";
  RecordView r = ReadRecord(ch.Body);
  if (r.Header.empty()) return head + "no file header, skipped";
  return head + DecodeText(r.Name, codePage) + ", " + DateText(r.Date) + ", " +
         std::to_string(r.Content.size()) + " bytes";
}
}  // namespace

int RunList(const std::string& package, bool texts, int codePage, Console& console) {
  PackageVisitor visitor;
  bool blocksShown = false;
  visitor.Volume = [&](const VolumeView& v) {
    PrintVolume(v, console);
    FileSource file(OpenFile(package, "rb"));
    // blocksShown is set after the first volume whatever its number. The blocks print at most
    // once, and only when that volume is volume 1.
    if (v.Number == 1 && !blocksShown) PrintBlocks(TGFileInfo(file), texts, codePage, console);
    blocksShown = true;
  };
  visitor.Chunk = [&](const ChunkView& ch) {
    console.Out(ChunkLine(ch, codePage));
    return true;
  };
  std::string error;
  // Lines already printed for the volumes and chunks reached before the error stay on the console.
  if (!WalkPackage(package, visitor, error)) {
    console.Err("ondrix-pack: " + error);
    return ExitFailed;
  }
  return ExitOk;
}

namespace {
// State shared by verify's callbacks across the whole walk. First holds the trailer of the first
// volume visited. HasList and List are set from volume 1's first file chunk, and Files counts
// distinct names, not chunks.
struct VerifyState {
  explicit VerifyState(Console& console) : Out(console) {}
  Console& Out;
  int Problems = 0;
  int Volumes = 0;
  int FileChunks = 0;
  int RawChunks = 0;
  int Launches = 0;
  std::set<std::string> Files;
  uint64_t ContentBytes = 0;
  TPackTrailer First{};
  bool HasList = false;
  std::vector<VolumeDigest> List;  // later volumes as volume 1 records them
  int FirstFileChunk = 0;          // index of volume 1's first chunk after the header blocks

  void Problem(const std::string& text) {
    ++Problems;
    Out.Out("problem: " + text);
  }
};

// The whole file, as the stub hashes it; empty digest when it cannot be read.
bool FileDigest(const std::string& path, uint64_t& size, Sha256Digest& digest) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  Sha256 hash;
  std::string piece(size_t(1) << 20, '\0');
  size = 0;
  // The file is read in 1 MiB pieces. size ends as the number of bytes actually read, so a read
  // error leaves it short and the function returns false.
  for (size_t n; (n = std::fread(piece.data(), 1, piece.size(), f)) > 0; size += n)
    hash.Add(std::string_view(piece.data(), n));
  bool ok = !std::ferror(f);
  std::fclose(f);
  digest = hash.Finish();
  return ok;
}

void CheckListedVolume(VerifyState& s, const VolumeView& v) {
  const std::string name = "volume " + std::to_string(v.Number);
  // The list starts at volume 2, so volume 3 is compared with List[1]. This check runs only once
  // HasList was set by volume 1's chunks.
  const size_t at = size_t(v.Number - 2);
  uint64_t size = 0;
  Sha256Digest digest{};
  if (at >= s.List.size())
    s.Problem(name + ": volume 1 lists only " + std::to_string(s.List.size()) + " later volume(s)");
  else if (!FileDigest(v.Path, size, digest))
    s.Problem(name + ": cannot read " + v.Path);
  else if (size != s.List[at].Size || digest != s.List[at].Digest)
    s.Problem(name + ": not the volume that volume 1 lists (" + std::to_string(size) +
              " bytes, SHA-256 " + HexDigest(digest) + "; listed " +
              std::to_string(s.List[at].Size) + " bytes, " + HexDigest(s.List[at].Digest) + ")");
}

void CheckVolume(VerifyState& s, const VolumeView& v) {
  std::string name = "volume " + std::to_string(v.Number);
  if (++s.Volumes == 1) s.First = v.Trailer;
  uint32_t stored = v.Trailer.Checksum, computed = v.ComputedChecksum;
  // A mismatch is a problem only when both checksums are known. ChecksumText reports the rest.
  if (stored != computed && stored != NoChecksum && computed != NoChecksum)
    s.Problem(name + ": checksum " + std::to_string(stored) + ", computed " +
              std::to_string(computed));
  s.Out.Out(name + ": " + v.Path + ", checksum " + ChecksumText(v));
  // The header blocks take the indices before it, so a BlockCount of 3 puts the first file chunk
  // at index 4.
  if (v.Number == 1) s.FirstFileChunk = v.Trailer.BlockCount + 1;
  if (v.Number > 1 && s.HasList) CheckListedVolume(s, v);
}

void CheckChunk(VerifyState& s, const ChunkView& ch) {
  if (ch.Header) return;
  std::string name = ChunkPlace(ch);
  if (!ch.Error.empty()) return s.Problem(DamageText(ch));
  if (ch.Volume == 1 && ch.Index == s.FirstFileChunk) {
    // ParseVolumeList fills s.List. A list is not a file and is not counted. A chunk that is not a
    // list falls through and is checked as an ordinary record.
    TVolumeList list = ParseVolumeList(ch.Body, s.List);
    if (list == TVolumeList::Malformed) return s.Problem(name + ": a damaged list of volumes");
    s.HasList = list == TVolumeList::List;
    if (s.HasList) return;
  }
  if (!ch.Checked()) ++s.RawChunks;
  RecordView r = ReadRecord(ch.Body);
  if (r.Header.empty()) return s.Problem(name + ": no file header");
  if (!IsSafeEntryName(r.File)) return s.Problem(name + ": unsafe file name " + Quoted(r.File));
  ++s.FileChunks;
  if (r.Name.find('*') != std::string::npos) ++s.Launches;
  // The same key as the inputs use, so a file split over several chunks or volumes is counted
  // once.
  s.Files.insert(UpperCase(ReplaceAll(r.File, "/", "\\")));
  s.ContentBytes += r.Content.size();
}

// Consistency of the whole set; a stub still works with these off, so they are notes.
void CheckTotals(VerifyState& s) {
  // The stub takes one step per distinct file plus one per later volume: 5 files over 3 volumes
  // give 7.
  int steps = int(s.Files.size()) + s.Volumes - 1;
  if (s.First.FilesCount != steps)
    s.Out.Out("note: FilesCount " + std::to_string(s.First.FilesCount) + ", but the stub steps " +
              std::to_string(steps) + " times");
  // The content total is capped at UINT32_MAX before comparing with the stored 32-bit figure.
  if (s.First.SpaceNeeded[0] != std::min<uint64_t>(s.ContentBytes, UINT32_MAX))
    s.Out.Out("note: SpaceNeeded " + std::to_string(s.First.SpaceNeeded[0]) + ", files hold " +
              std::to_string(s.ContentBytes) + " bytes");
  // A download-mode package is not expected to mark a launch entry.
  if (s.First.DownloadMode == 0 && s.Launches == 0) s.Out.Out("note: no file is marked for launch");
}
}  // namespace

int RunVerify(const std::string& package, Console& console) {
  VerifyState s(console);
  PackageVisitor visitor;
  visitor.Volume = [&](const VolumeView& v) { CheckVolume(s, v); };
  visitor.Chunk = [&](const ChunkView& ch) {
    CheckChunk(s, ch);
    return true;
  };
  visitor.VolumeDone = [&](const VolumeView& v) {
    if (v.StrayBytes > 0)
      s.Problem("volume " + std::to_string(v.Number) + ": " + std::to_string(v.StrayBytes) +
                " bytes between the last chunk and the trailer");
  };
  std::string error;
  if (!WalkPackage(package, visitor, error)) s.Problem(error);
  // The count of listed volumes is compared only when nothing else failed, so a walk cut short
  // does not add a second, derived problem.
  if (s.HasList && s.Problems == 0 && s.List.size() != size_t(s.Volumes - 1))
    s.Problem("volume 1 lists " + std::to_string(s.List.size()) + " later volume(s), the set has " +
              std::to_string(s.Volumes - 1));
  // Totals are only notes and are skipped when problems were found, since the counts would then be
  // incomplete.
  if (s.Problems == 0) CheckTotals(s);
  if (s.RawChunks > 0)
    console.Out("note: " + std::to_string(s.RawChunks) +
                " raw stored chunk(s) carry no check: damage in them goes unnoticed");
  if (s.Problems > 0) {
    console.Err("ondrix-pack: " + package + " FAILED verification: " +
                std::to_string(s.Problems) + " problem(s)");
    return ExitFailed;
  }
  console.Out("OK: " + std::to_string(s.Volumes) + " volume(s), " + std::to_string(s.Files.size()) +
              " files in " + std::to_string(s.FileChunks) + " chunks");
  return ExitOk;
}

namespace {
namespace fs = std::filesystem;

// Written and Refused are keyed by the raw name, uppercased with backslashes. An insertion into
// Written that succeeds marks a name's first chunk. Failures counts each error, and Files counts
// names actually written.
struct ExtractState {
  ExtractState(Console& console, fs::path folder, int codePage)
      : Out(console), Folder(std::move(folder)), CodePage(codePage) {}
  Console& Out;
  fs::path Folder;
  int CodePage;
  std::set<std::string> Written;
  std::set<std::string> Refused;  // names whose file could not be written
  int Failures = 0;
  int Files = 0;

  void Fail(const std::string& text) {
    ++Failures;
    Out.Err("ondrix-pack: " + text);
  }
};

// The folders of a name inside the target folder, made where missing. A link at any of them
// (planted, or made by an earlier name) is refused, never entered.
bool MakeFolders(const fs::path& folder, const fs::path& relativeDir, std::string& error) {
  fs::path at = folder;
  for (const fs::path& part : relativeDir) {
    at /= part;
    std::error_code ec;
    if (IsLinkAt(Utf8Of(at))) {
      error = "a link stands at " + Utf8Of(at) + ": it is not followed";
      return false;
    }
    // create_directory returns false when the folder already exists. symlink_status then accepts
    // it only as a real directory, without following a link.
    if (!fs::create_directory(at, ec) && !fs::is_directory(fs::symlink_status(at, ec))) {
      error = "cannot create the folder " + Utf8Of(at);
      return false;
    }
  }
  return true;
}

// The first chunk of a name makes its file new; a plain file an earlier extraction left there
// is removed first, but a link is never written through nor removed: that file is refused.
// Later chunks of the name are appended to the file this run made, opened without following
// a link.
std::FILE* OpenTarget(const fs::path& path, bool first, std::string& error) {
  const std::string name = Utf8Of(path);
  std::FILE* f = first ? CreateNewOutputFile(name) : OpenPlainOutputFile(name, true);
  std::error_code ec;
  // Only a regular file, judged without following links, is removed, and the creation is tried
  // once more.
  if (!f && first && !IsLinkAt(name) && fs::is_regular_file(fs::symlink_status(path, ec)) &&
      fs::remove(path, ec))
    f = CreateNewOutputFile(name);
  if (!f)
    error = IsLinkAt(name) ? "a link stands at " + name + ": it is not followed"
                           : "cannot write " + name;
  return f;
}

bool WriteContent(const fs::path& path, const std::string& content, bool first, std::time_t t,
                  std::string& error) {
  std::FILE* f = OpenTarget(path, first, error);
  if (!f) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  if (!ok) error = "cannot write " + Utf8Of(path);
  // A t of -1 means the record had no usable date, so the file keeps the time of writing.
  if (ok && t != -1 && !SetOutputFileTime(f, t)) {
    ok = false;
    error = "cannot set the time of " + Utf8Of(path);
  }
  // The file is always closed. A close failure is reported only when nothing failed earlier, so
  // the first error is the one returned.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = "cannot write " + Utf8Of(path);
  }
  return ok;
}

// Returns false to stop the walk at a chunk that does not inflate.
bool ExtractChunk(ExtractState& s, const ChunkView& ch) {
  if (ch.Header) return true;
  if (!ch.Error.empty()) {
    s.Fail(DamageText(ch));
    return false;
  }
  RecordView r = ReadRecord(ch.Body);
  // Chunks without a file header are passed over silently, as list prints them as skipped.
  if (r.Header.empty()) return true;
  if (!IsSafeEntryName(r.File)) {
    s.Fail("refused the file name " + Quoted(DecodeText(r.File, s.CodePage)) +
           ": it would not stay inside the folder");
    return true;
  }
  // Decoded before the separators are read: a second byte of a double-byte character can be
  // the byte of "\\". The decoded name must pass the same rules.
  std::string name = r.File;
  if (!IsAscii(name) && !ConvertCodePageToUtf8(r.File, s.CodePage, name)) {
    s.Fail("the file name " + Quoted(DecodeText(r.File, s.CodePage)) +
           " is not text of code page " + std::to_string(s.CodePage) + " (see --codepage)");
    return true;
  }
  if (!IsSafeEntryName(name)) {
    s.Fail("refused the file name " + Quoted(name) + ": it would not stay inside the folder");
    return true;
  }
  fs::path relative = PathOf(ReplaceAll(name, "\\", "/"));
  fs::path path = s.Folder / relative;
  // The key uses the raw name, as verify does, so chunks of one name match before any decoding.
  std::string key = UpperCase(ReplaceAll(r.File, "/", "\\"));
  // The name enters Written before the Refused check, so a later chunk of a refused name is never
  // taken for a first chunk.
  bool first = s.Written.insert(key).second;
  if (s.Refused.count(key)) return true;  // its first part was not written: nor are the others
  int64_t date = StrToInt64Def(r.Date, 0);
  // The same range as DateText. Dates outside it leave the file time alone.
  std::time_t t = date > 0 && date <= UINT32_MAX ? TimeOfDosDateTime(uint32_t(date)) : -1;
  std::string error;
  if (!MakeFolders(s.Folder, relative.parent_path(), error) ||
      !WriteContent(path, r.Content, first, t, error)) {
    s.Refused.insert(key);
    s.Fail(error);
    return true;
  }
  if (first) ++s.Files;
  // A launch entry is reported once, at the name's first chunk.
  if (first && r.Name != r.File) s.Out.Out("launch entry: " + DecodeText(r.Name, s.CodePage));
  return true;
}
}  // namespace

int RunExtract(const std::string& package, const std::string& folder, int codePage,
               Console& console) {
  ExtractState s(console, PathOf(folder), codePage);
  std::error_code ec;
  // The target folder is made before the walk, so even a package with no files leaves it in place.
  fs::create_directories(s.Folder, ec);
  if (ec) {
    console.Err("ondrix-pack: cannot create the folder " + folder + " (" + ec.message() + ")");
    return ExitFailed;
  }
  PackageVisitor visitor;
  visitor.Chunk = [&](const ChunkView& ch) { return ExtractChunk(s, ch); };
  std::string error;
  if (!WalkPackage(package, visitor, error)) s.Fail(error);
  // The count is printed even when extraction failed. Files written before a damaged chunk stay on
  // disk.
  console.Out(std::to_string(s.Files) + " files written to " + folder);
  return s.Failures > 0 ? ExitFailed : ExitOk;
}
