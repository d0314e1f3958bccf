/*
 * Win32 file helpers: whole-buffer writes (in chunks with a progress callback when large or
 * watched), partial reads, DOS packed date and time conversions, and folder checks and creation.
 * AppendToPlainFile and ReadOwnFileBytes share OpenPlainFile and IsPlainSingleFile, so they only
 * touch a single-named plain disk file and never write through a link, folder or device.
 * ReplaceByNewFile writes and flushes a fresh temporary file, then renames it over the target,
 * retrying while brief readers block the rename.
 */
#include "util/files_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "util/safe_folder_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

// Writes above this size go in chunks; a chunk is a tenth of the total, capped at this size.
constexpr uint64_t LargeWriteBytes = 1048576;
constexpr uint64_t SmallChunkBytes = 1024;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Attempts 0 to 50 make 51 rename tries with 50 sleeps of 10 ms, about half a second of waiting in
// all.
constexpr int ReplaceAttempts = 50;
constexpr DWORD ReplaceRetryMs = 10;

// Append opens or creates the file and moves to its end; otherwise the file is truncated or
// created. Readers may share it; writers and deleters may not.
UniqueFileHandle OpenForWrite(const std::string& file, bool append) {
  UniqueFileHandle h(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  // INVALID_SET_FILE_POINTER can also be a real position, so only a set last error marks failure.
  if (h && append && SetFilePointer(h.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    h.reset();
  }
  return h;
}

// Examples: 50 MiB gives 5 MiB, capped to 1 MiB; 5000 bytes gives 500, raised to 1024; 300 bytes
// gives 30, raised to min(1024, 300) = 300; 0 gives 0.
uint64_t ChunkSize(uint64_t total) {
  uint64_t chunk = std::min(total / 10, LargeWriteBytes);
  if (chunk <= SmallChunkBytes) chunk = std::min(SmallChunkBytes, total);
  return chunk;
}

// Progress is reported once at 0 and after each chunk. A cancel set by the callback stops the loop
// and returns false, and the chunks already written stay in the file.
bool WriteInChunks(HANDLE h, const std::string& data, const WriteProgress& progress) {
  const uint64_t total = data.size();
  const uint64_t chunk = ChunkSize(total);
  uint64_t written = 0;
  bool cancel = false;
  if (progress) progress(total, written, cancel);
  while (written < total && !cancel) {
    uint64_t size = std::min(chunk, total - written);
    if (!WriteAll(h, data.data() + written, size)) return false;
    written += size;
    if (progress) progress(total, written, cancel);
  }
  return written == total;
}

// The packed value holds the date in its high word and the time in its low word, both local time,
// converted here to UTC.
bool DosToFileTime(uint32_t dosDateTime, FILETIME& utc) {
  FILETIME local;
  return DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) &&
         LocalFileTimeToFileTime(&local, &utc);
}

}  // namespace

// Succeeds only when a single WriteFile call writes the whole count.
bool WriteAll(HANDLE h, const char* data, uint64_t size) {
  DWORD written = 0;
  return WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

bool SetFileHandleDosDateTime(HANDLE file, uint32_t dosDateTime) {
  FILETIME utc;
  return DosToFileTime(dosDateTime, utc) && SetFileTime(file, nullptr, nullptr, &utc);
}

// A folder of that name does not count as a file.
bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// False also when the search cannot start, such as a missing or unreadable folder.
bool FolderHoldsAnything(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  UniqueFindHandle find(FindFirstFileA((WithBackslash(folder, true) + "*").c_str(), &found));
  if (!find) return false;
  do {
    if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) return true;
  } while (FindNextFileA(find.get(), &found));
  return false;
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& path) {
  std::string dir = WithBackslash(path, false);
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  // Recursion stops when the parent is empty or no shorter than the path.
  if (!parent.empty() && parent.size() < dir.size() && !ForceDirectories(parent)) return false;
  if (CreateDirectoryA(dir.c_str(), nullptr)) return true;
  // The caller reports why the folder is missing: the reason is the creation's, not that of
  // the look that follows (which would read "file not found" for a folder denied to us).
  DWORD error = GetLastError();
  if (DirectoryExists(dir)) return true;  // made by someone else in the meantime
  SetLastError(error);
  return false;
}

// Returns "" on any failure, including an offset at or past the end, so a failure looks like an
// empty read. A maxBytes of 0 means no limit; for example, a 100-byte file read from offset 40
// with maxBytes 30 reads 30 bytes.
std::string ReadFilePart(const std::string& file, uint64_t maxBytes, bool trim, int64_t offset) {
  UniqueFileHandle h = OpenExisting(file, GENERIC_READ, ShareAll, FILE_ATTRIBUTE_NORMAL);
  LARGE_INTEGER size;
  if (!h || !GetFileSizeEx(h.get(), &size) || offset < 0 || offset >= size.QuadPart) return "";
  uint64_t count = static_cast<uint64_t>(size.QuadPart - offset);
  if (maxBytes > 0 && count > maxBytes) count = maxBytes;
  // One read of one buffer: beyond what a 32-bit process can hold, give up rather than wrap.
  if (count > 0x7FFFFFFFu) return "";
  LARGE_INTEGER pos;
  pos.QuadPart = offset;
  if (!SetFilePointerEx(h.get(), pos, nullptr, FILE_BEGIN)) return "";
  std::string data(static_cast<size_t>(count), '\0');
  DWORD read = 0;
  // A short read counts as failure.
  if (!ReadFile(h.get(), data.data(), static_cast<DWORD>(count), &read, nullptr) || read != count) {
    return "";
  }
  return trim ? Trim(data) : data;
}

bool WriteFileData(const std::string& file, const std::string& data, uint32_t fileDate,
                   bool append, const WriteProgress& progress) {
  UniqueFileHandle h = OpenForWrite(file, append);
  if (!h) return false;
  // Chunked when over 1 MiB or when progress is given, otherwise one WriteAll.
  bool ok = (data.size() > LargeWriteBytes || progress) ? WriteInChunks(h.get(), data, progress)
                                                         : WriteAll(h.get(), data.data(), data.size());
  // A date of 0 leaves the file's time alone; a failure to set the date does not fail the write.
  if (ok && fileDate != 0) SetFileHandleDosDateTime(h.get(), fileDate);
  return ok;
}

bool AppendText(const std::string& file, const std::string& text, bool addLineBreak,
                uint32_t fileDate) {
  return WriteFileData(file, addLineBreak ? text + "\r\n" : text, fileDate, true);
}

namespace {
// Wine opens what a Unix link leads to even with FILE_FLAG_OPEN_REPARSE_POINT, but reports the
// link by its name: both are asked.
bool IsPlainSingleFile(HANDLE h, const std::string& file) {
  BY_HANDLE_FILE_INFORMATION info;
  DWORD byName = GetFileAttributesA(file.c_str());
  constexpr DWORD notPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY |
                             FILE_ATTRIBUTE_DEVICE;
  // One link rules out hard-linked files, and the disk type rules out pipes and character devices.
  // The attributes are checked both by handle and by name.
  return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & notPlain) &&
         info.nNumberOfLinks == 1 && byName != INVALID_FILE_ATTRIBUTES && !(byName & notPlain) &&
         GetFileType(h) == FILE_TYPE_DISK;
}

// Opens the file for `access`: made new when nothing is there, otherwise only when it is a
// plain file with this one name.
UniqueFileHandle OpenPlainFile(const std::string& file, DWORD access) {
  UniqueFileHandle h = CreateNewFile(file, access, FILE_SHARE_READ);
  // Nothing was there and the file is now new; any error other than "exists" is returned as a
  // failed handle.
  if (h || GetLastError() != ERROR_FILE_EXISTS) return h;
  // Opens the link itself rather than its target so its attributes show. FILE_READ_ATTRIBUTES is
  // added for the checks when the caller asks only to append.
  h = OpenExisting(file, access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (h && !IsPlainSingleFile(h.get(), file)) h.reset();
  return h;
}
}  // namespace

bool AppendToPlainFile(const std::string& file, const std::string& text) {
  UniqueFileHandle h = OpenPlainFile(file, FILE_APPEND_DATA);
  return h && WriteAll(h.get(), text.data(), text.size());
}

// True with empty data when the file is missing or not plain. False on an open error other than
// "not found", on a size over maxBytes, or on a failed or short read.
bool ReadOwnFileBytes(const std::string& file, uint64_t maxBytes, std::string& data) {
  data.clear();
  UniqueFileHandle h = OpenExisting(file, GENERIC_READ | FILE_READ_ATTRIBUTES, ShareAll,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!h) return GetLastError() == ERROR_FILE_NOT_FOUND;
  if (!IsPlainSingleFile(h.get(), file)) return true;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h.get(), &size) || uint64_t(size.QuadPart) > maxBytes) return false;
  data.resize(size_t(size.QuadPart));
  DWORD read = 0;
  return ReadFile(h.get(), data.data(), DWORD(data.size()), &read, nullptr) && read == data.size();
}

namespace {
// A reader that has the file open without delete sharing (the private-profile calls open it
// so) holds the rename off for as long as its read takes.
bool MoveOverBriefHolders(const std::string& from, const std::string& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    // Only sharing and access-denied errors, which a reader holding the file gives, are retried.
    if (attempt == ReplaceAttempts ||
        (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
      return false;
    }
    Sleep(ReplaceRetryMs);
  }
}
}  // namespace

bool ReplaceByNewFile(const std::string& file, const std::string& data) {
  // CreateNewFile refuses an existing name, so the temporary file is always freshly made.
  const std::string temp = FreshFolderName(file, RandomWord());
  UniqueFileHandle h = CreateNewFile(temp, GENERIC_WRITE, FILE_SHARE_READ);
  if (!h) return false;
  // On the disk before the name moves: after a power loss the name holds the old bytes or
  // all of the new ones.
  bool ok = WriteAll(h.get(), data.data(), data.size()) && FlushFileBuffers(h.get());
  h.reset();  // closed before the rename: it holds the name without delete sharing
  ok = ok && MoveOverBriefHolders(temp, file);
  // The target keeps its old bytes; only the temporary file is removed.
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

bool SetFileDosDateTime(const std::string& file, uint32_t dosDateTime) {
  UniqueFileHandle h = OpenExisting(file, FILE_WRITE_ATTRIBUTES, ShareAll, FILE_ATTRIBUTE_NORMAL);
  return h && SetFileHandleDosDateTime(h.get(), dosDateTime);
}

// Returns 0 on failure. The date goes in the high word and the time in the low word, the layout
// DosToFileTime reads.
uint32_t FileDosDateTime(const std::string& file) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data)) return 0;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time)) {
    return 0;
  }
  return (static_cast<uint32_t>(date) << 16) | time;
}

// The name may be a wildcard pattern; the size of the first match that is not a folder is
// returned. A missing file and an empty one both give 0.
uint64_t FileSize64(const std::string& name) {
  WIN32_FIND_DATAA found;
  UniqueFindHandle find(FindFirstFileA(name.c_str(), &found));
  if (!find) return 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
  } while (FindNextFileA(find.get(), &found));
  return 0;
}
