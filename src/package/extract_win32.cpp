#include "package/extract_win32.h"

#include <windows.h>

#include "package/base_copy_win32.h"
#include "package/certificate_table.h"
#include "package/chunk.h"
#include "package/handle_source_win32.h"
#include "package/own_file_win32.h"
#include "package/package_reader.h"
#include "package/volume_digest_win32.h"
#include "package/volume_list.h"
#include "package/volume_walk.h"
#include "ui/msg_box_win32.h"
#include "util/sorted_map.h"
#include "util/sub.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {
int saveFailures = 0;

// The agent copy is the stub image and its header blocks: anything larger is not ours.
constexpr uint64_t MaxAgentBytes = uint64_t(64) << 20;
constexpr size_t WritePiece = size_t(1) << 20;

// The extraction's diagnostic lines go to the agent log and to the console channel.
void Trace(const std::string& text) {
  LogLine(text);
  ConsoleLine(text);
}

std::string FailureDetails(const std::string& errorText, size_t dataSize, uint64_t fileSize,
                           double freeBytes) {
  return errorText + "<P>" + "  Data Size: <T>" + IntToStr(int64_t(dataSize)) + " Bytes<P>" +
         "  File Size:  <T>" + IntToStr(int64_t(fileSize)) + " Bytes<P>" +
         "  Bytes Free: <T>" + IntToStr(int64_t(freeBytes + 0.5)) + " Bytes";
}

// A file of this run is created new by its first piece, so that nothing found at its name
// (a planted program, a leftover of an earlier run) keeps a byte of its own in front; its
// further pieces are appended to the very file the first one created.
UniqueFileHandle OpenForAppend(const std::string& path, const FileIdentity& created) {
  UniqueFileHandle file =
      OpenExisting(path, GENERIC_WRITE, FILE_SHARE_READ, FILE_FLAG_OPEN_REPARSE_POINT);
  FileIdentity found;
  LARGE_INTEGER zero{};
  if (file && (!IdentityOf(file.get(), found) || found != created ||
               !SetFilePointerEx(file.get(), zero, nullptr, FILE_END)))
    file.reset();
  return file;
}

// True when every byte was written; the date (packed local time) is set only then.
bool WriteContent(HANDLE file, const std::string& content, uint32_t dosDate) {
  for (size_t done = 0; done < content.size();) {
    DWORD piece = DWORD(content.size() - done < WritePiece ? content.size() - done : WritePiece);
    if (!WriteAll(file, content.data() + done, piece)) return false;
    done += piece;
  }
  if (dosDate != 0) SetFileHandleDosDateTime(file, dosDate);
  return true;
}

uint32_t ParseDosDate(const std::string& text) {
  int64_t value = StrToInt64Def(text, 0);
  return value > 0 && value <= int64_t(UINT32_MAX) ? uint32_t(value) : 0;
}

class Extraction {
public:
  Extraction(const std::string& sourceFile, const std::string& targetFolder,
             const ExtractOptions& options)
      : source_(sourceFile), target_(targetFolder), options_(options),
        baseName_(VolumeBaseName(sourceFile)) {}

  ExtractResult Run();

private:
  bool ExtractVolume(const std::string& file);
  void WriteRecord(std::string& record);
  bool IdentityOfNew(HANDLE file, FileIdentity& identity);
  void MakeFolderOf(const std::string& path);
  void SaveFailure(const std::string& path, const std::string& details);
  void MakeAgentCopy(ByteSource& file, HANDLE handle);
  void NextVolume();
  bool TakeVolumeList(const std::string& record);
  bool IsListedVolume(ByteSource& file);

  void Progress(int mode, int rangeMax) const {
    if (options_.Progress) options_.Progress(mode, 0, rangeMax, "", 1, 0);
  }
  void ShowError(const std::string& text) const {
    if (options_.ShowError) options_.ShowError(text);
    else ErrorBox(0, text, "", "", uint8_t(options_.Charset));
  }
  bool AskForDisk(const std::string& text) const {
    if (options_.AskForDisk) return options_.AskForDisk(text);
    return ConfirmOkBox(0, text, options_.PromptCaption, options_.ButtonTexts,
                        uint8_t(options_.Charset));
  }

  const std::string& source_;
  const std::string& target_;
  const ExtractOptions& options_;
  std::string baseName_;
  ExtractResult result_;
  TPackTrailer trailer_{};
  int volume_ = 1;
  TChunkCursor cursor_;
  uint64_t volumeEnd_ = 0;
  bool goOn_ = true;
  std::string lastFolder_;
  TSortedMap<std::string, FileIdentity> created_;  // by upper-case name: the files of this run
  uint32_t serial_ = 0;  // the volume serial of the run's files, once the first one is made
  bool serialKnown_ = false;
  std::string launchKey_;
  // The later volumes volume 1 lists; a set that carries the list takes no other volume.
  bool hasList_ = false;
  bool listBad_ = false;
  std::string list_;      // the list's record
  size_t listCount_ = 0;
};

ExtractResult Extraction::Run() {
  DWORD start = GetTickCount();
  Progress(0, 0);
  for (;;) {
    std::string file = volume_ == 1 ? source_ : VolumeFileName(baseName_, volume_);
    bool given = volume_ == 1 && options_.FirstVolume;
    if (given || FileExists(file)) {
      if (!ExtractVolume(file)) break;
    } else if (hasList_ && volume_ > 1) {
      result_.PackageOk = false;  // a listed volume is never passed over
      break;
    }
    if (!(trailer_.Options & OptMoreVolumes)) break;
    NextVolume();
    if (!goOn_) break;
  }
  if (result_.ZLibError) return result_;  // the caller reports it; nothing more happens here
  // Fewer volumes than volume 1 lists: the set is not whole.
  if (hasList_ && goOn_ && size_t(volume_ - 1) != listCount_) result_.PackageOk = false;
  if (!goOn_) {
    result_.LaunchEntry.clear();
    result_.Cancelled = true;
  }
  const FileIdentity* launch = created_.Find(launchKey_);
  if (!result_.LaunchEntry.empty() && launch) {
    result_.LaunchFile = *launch;
    result_.LaunchFileMade = true;
  }
  Trace("UnCompressTime: " + IntToStr(int64_t(GetTickCount() - start)) + " MS");
  Trace("");
  // The last steps' repaints are queued: let them through. How long the finished bar stays in
  // view is the caller's affair (the launch flow waits until its window has painted).
  YieldX(0);
  return result_;
}

// False ends the whole extraction: a checksum mismatch or a volume cut short.
bool Extraction::ExtractVolume(const std::string& fileName) {
  bool first = volume_ == 1;
  // Pinned from its first open: nobody can write, rename or delete the volume while it is read.
  UniqueFileHandle opened;
  HANDLE handle = first ? options_.FirstVolume : nullptr;
  if (!handle) {
    opened = OpenExisting(fileName, GENERIC_READ, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL);
    handle = opened ? opened.get() : INVALID_HANDLE_VALUE;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    if (!hasList_ || first) return true;  // vanished: the previous trailer decides
    result_.PackageOk = false;
    return false;
  }
  HandleSource file(handle);
  if (!first && hasList_ && !IsListedVolume(file)) {
    Trace("Not the listed volume: " + fileName);
    result_.PackageOk = false;
    return false;
  }
  TVolumeCheck volume = CheckVolume(file);
  trailer_ = volume.Trailer;
  if (first) Trace("FileInfo.FilesCount=" + IntToStr(trailer_.FilesCount));
  result_.PackageOk = volume.PackageOk;
  if (!result_.PackageOk) return false;
  volumeEnd_ = volume.End;
  Trace("FileLen=" + IntToStr(int64_t(volumeEnd_)));
  if (trailer_.Magic != PackageMagic) return true;
  if (first) Progress(0, trailer_.FilesCount);
  if (!ForceDirectories(target_)) {
    std::string reason = LastErrorText();  // before any other call can change the error
    ShowError(target_ + "<P><P>Unable to create Directory!<P><P>" + reason);
  }
  auto write = [this, first](std::string& record) {
    // The list stands first after the header blocks of volume 1, or nowhere.
    if (first && cursor_.Chunks == int64_t(trailer_.BlockCount) + 1 && TakeVolumeList(record))
      return;
    WriteRecord(record);
  };
  if (!WalkFileChunks(file, volume, cursor_, PumpPending, write, result_.ZLibError) ||
      listBad_) {
    result_.PackageOk = false;
    return false;
  }
  if (first) MakeAgentCopy(file, handle);
  return true;
}

bool Extraction::TakeVolumeList(const std::string& record) {
  TVolumeList found = VolumeListCount(record, listCount_);
  if (found == TVolumeList::None) return false;
  list_ = record;
  hasList_ = true;
  listBad_ = found == TVolumeList::Malformed;
  return true;
}

// The volume's size and digest against volume 1's list, read through the pinned handle.
bool Extraction::IsListedVolume(ByteSource& file) {
  const size_t at = size_t(volume_ - 2);
  if (listBad_ || at >= listCount_) return false;
  const VolumeDigest listed = VolumeListEntry(list_, at);
  VolumeDigest found;
  return file.Size() == listed.Size && VolumeDigestOf(file, PumpPending, found) &&
         found == listed;
}

void Extraction::WriteRecord(std::string& record) {
  size_t nul = record.find('\0');
  if (nul == std::string::npos || nul == 0) return;
  std::string header = record.substr(0, nul);
  record.erase(0, nul + 1);  // the content, without a second copy of it in memory
  std::string name = SUB::Item(header, 0);
  std::string date = SUB::Item(header, 1);
  std::string fileName = name.substr(0, name.find('*'));
  if (!IsSafeEntryName(fileName)) {
    // Never written: the name would land outside the target folder or on a device.
    SetLastError(ERROR_INVALID_NAME);
    std::string error = LastErrorText();
    SaveFailure(target_ + "\\" + fileName,
                FailureDetails(error, record.size(), 0, DiskFreeBytes(target_)));
    return;
  }
  const std::string key = UpperCase(ReplaceAll(fileName, "/", "\\"));
  if (header.find('*') != std::string::npos || name.find('*') != std::string::npos) {
    result_.LaunchEntry = name.find('*') != std::string::npos ? name : header;
    launchKey_ = key;
  }
  std::string path = target_ + "\\" + fileName;
  if (fileName.find_first_of("\\/") != std::string::npos) MakeFolderOf(path);
  const FileIdentity* known = created_.Find(key);
  UniqueFileHandle file = known
                              ? OpenForAppend(path, *known)
                              : CreateNewFile(path, GENERIC_WRITE, FILE_SHARE_READ);
  DWORD openError = GetLastError();
  if (!known) {
    FileIdentity identity;
    if (file && IdentityOfNew(file.get(), identity)) created_.Set(key, identity);
    if (file || !FileExists(path)) Progress(1, 0);
  }
  if (file && WriteContent(file.get(), record, ParseDosDate(date))) return;
  if (!file) SetLastError(openError);
  SaveFailure(path, SaveFailureDetails(path, record));
}

// The identity of a file this run created: its volume is the one the run's first file named
// (asked once), its index is asked alone. A file elsewhere (a folder mounted from another
// volume) then never matches what a later open finds: its further pieces and its launch are
// refused, never sent to another file.
bool Extraction::IdentityOfNew(HANDLE file, FileIdentity& identity) {
  if (!serialKnown_) {
    if (!IdentityOf(file, identity)) return false;
    serial_ = identity.Volume;
    serialKnown_ = true;
    return true;
  }
  identity.Volume = serial_;
  return FileIndexOf(file, identity.Index);
}

void Extraction::MakeFolderOf(const std::string& path) {
  std::string folder = ExtractFileDir(path);
  if (folder == lastFolder_) return;
  ForceDirectories(folder);
  lastFolder_ = folder;
}

void Extraction::SaveFailure(const std::string& path, const std::string& details) {
  if (++saveFailures == 1) ShowError(path + "<P><P>Unable to save Extracted File!<P><P>" + details);
}

// The setup's signature goes on with its agent: the agent reads from it the signer whose key it
// pins its updates to.
void AttachSignature(ByteSource& file, std::string& copy) {
  TCertificateTable t = CertificateTableOf(copy.substr(0, std::min(copy.size(), PeHeaderBytes)));
  if (t.size == 0 || t.size > MaxCertificateTable || uint64_t(t.offset) + t.size > file.Size())
    return;
  std::string table(t.size, '\0');
  if (file.ReadAt(t.offset, table.data(), table.size()) == table.size())
    AttachCertificateTable(copy, table);
}

// A copy of the stub with its language and configuration blocks but no files, marked as the
// agent; written beside the extracted files.
void Extraction::MakeAgentCopy(ByteSource& file, HANDLE handle) {
  std::string agentFile = ExtractFileName(options_.AgentName);
  if (agentFile.empty() || !IsSafeEntryName(agentFile)) return;
  if (!EndsWithText(source_, ".exe") && !EndsWithText(source_, ".exe.001")) return;
  TPackTrailer trailer = ReadTrailer(file);
  const uint32_t dataStart = cursor_.DataStart;
  if (dataStart <= uint32_t(PackageEndLowOffset + 4) || dataStart > volumeEnd_ ||
      dataStart > MaxAgentBytes)
    return;
  std::string copy(dataStart, '\0');
  if (file.ReadAt(0, copy.data(), copy.size()) != copy.size()) return;
  PutLe32(reinterpret_cast<uint8_t*>(&copy[PackageEndLowOffset]), 0);
  trailer.IsAgent = 1;
  trailer.TrailerSize = TrailerBytes;
  auto bytes = EncodeTrailer(trailer);
  copy.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  AttachSignature(file, copy);
  std::string path = target_ + "\\" + agentFile;
  // Created new, never over a file or link somebody put there; a file of that name that this
  // run extracted is the one thing it replaces.
  const FileIdentity* extracted = created_.Find(UpperCase(agentFile));
  UniqueFileHandle out = extracted ? OpenForAppend(path, *extracted)
                                   : CreateNewFile(path, GENERIC_WRITE, FILE_SHARE_READ);
  LARGE_INTEGER zero{};
  if (!out || (extracted && (!SetFilePointerEx(out.get(), zero, nullptr, FILE_BEGIN) ||
                             !SetEndOfFile(out.get()))) ||
      !WriteContent(out.get(), copy, FileHandleDosDateTime(handle))) {
    return;
  }
  Trace(" New AU-Agent: " + path);
  // A volume of a set is no setup file an update could be rebuilt from.
  if (options_.KeepBase && !(trailer.Options & OptMoreVolumes) && !hasList_ &&
      WriteBaseCopy(handle, target_))
    Trace(" Base for the agent: " + target_ + "\\" + BaseFolderName + "\\" + BaseFileName);
}

void Extraction::NextVolume() {
  SetCancelAutoPlay(true);
  ++volume_;
  std::string next = VolumeFileName(baseName_, volume_);
  if (options_.AlwaysPrompt || !FileExists(next)) {
    EjectCD(next);
    std::string text = ReplaceAll(options_.PromptText, "<DISK_NUM>", IntToStr(volume_));
    do {
      goOn_ = AskForDisk(text);
      WaitYield(0, 500);
    } while (goOn_ && !FileExists(next));
  }
  Progress(1, 0);
}
}  // namespace

ExtractResult ExtractPackage(const std::string& sourceFile, const std::string& targetFolder,
                             const ExtractOptions& options) {
  return Extraction(sourceFile, targetFolder, options).Run();
}

bool ReadChunk(ByteSource& file, uint64_t offset, std::string& buffer, size_t count) {
  return ReadPieces(file, offset, buffer, count, PumpPending);
}

std::string SaveFailureDetails(const std::string& path, const std::string& content) {
  std::string error = LastErrorText();
  return FailureDetails(error, content.size(), FileSize64(path), DiskFreeBytes(path));
}

int SaveFailureCount() { return saveFailures; }
void ResetSaveFailureCount() { saveFailures = 0; }
