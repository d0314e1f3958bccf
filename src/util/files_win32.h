#pragma once
// Files, folders and disks.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "util/function_ref.h"

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Whether the folder holds any entry at all.
bool FolderHoldsAnything(const std::string& folder);
// Creates missing parents; true when the folder exists. On failure GetLastError is the reason
// of the creation that failed.
bool ForceDirectories(const std::string& path);
double DiskFreeBytes(const std::string& path);
std::string ReadFilePart(const std::string& file, uint64_t maxBytes, bool trim, int64_t offset);
// Progress(total, written, cancel): called before the first chunk and after each chunk.
using WriteProgress = std::function<void(uint64_t total, uint64_t written, bool& cancel)>;
bool WriteFileData(const std::string& file, const std::string& data, uint32_t fileDate,
                   bool append, const WriteProgress& progress = {});
// Writes all size bytes at the handle's position in one call; false when fewer were written.
bool WriteAll(HANDLE h, const char* data, uint64_t size);
bool AppendText(const std::string& file, const std::string& text, bool addLineBreak,
                uint32_t fileDate);
// For files in a folder that others may write into (the agent's folder): a link planted at
// the name must not carry the write elsewhere.
// Appends to the file: created new when nothing is there, otherwise opened only when it is a
// plain file with this one name (no link, no folder, no second name). False, writing nothing,
// otherwise.
bool AppendToPlainFile(const std::string& file, const std::string& text);
// Replaces the file by one holding data: written into a file made new under an unpredictable
// name beside it, then renamed over the name, which replaces whatever stands there (a link
// itself, never what it leads to; Wine does not even report a Unix link to a file as one).
// False, with nothing left behind, when the file cannot be made or a folder holds the name.
// The new bytes are on the disk before the rename, which is written through: a reader, or the
// file after a power loss, has the old contents or the new ones, never a part.
bool ReplaceByNewFile(const std::string& file, const std::string& data);
// The bytes of a file that is about to be replaced. Only a plain file with this one name is
// read: nothing at the name, or something else there (a link, a second name of another file),
// gives true and no bytes, so that what replaces it never carries what a link leads to. False
// when the file is there but cannot be read (held by another program, larger than maxBytes):
// data is then no file's bytes.
bool ReadOwnFileBytes(const std::string& file, uint64_t maxBytes, std::string& data);
bool SetFileDosDateTime(const std::string& file, uint32_t dosDateTime);
bool SetFileHandleDosDateTime(HANDLE file, uint32_t dosDateTime);  // handle open for writing
uint32_t FileDosDateTime(const std::string& file);  // last-write time, packed; 0 on failure
uint64_t FileSize64(const std::string& name);
bool DeleteFiles(const std::string& mask, bool resetAttributes);
// RemoveTree (util/safe_folder_win32.h) of the folder: by handle, never entering a link.
// Progress returns false to stop the walk.
bool DeleteTree(const std::string& folder, bool resetAttributes,
                FunctionRef<bool()> progress = {});
std::string FindFileInTree(const std::string& folder, const std::string& name);
std::string FindFileOnDrives(const std::string& name, unsigned driveType);
std::string FindDirInTree(const std::string& folder, const std::string& name);
std::string FindDirOnDrives(const std::string& path, unsigned driveType);
bool EjectCD(const std::string& path);
