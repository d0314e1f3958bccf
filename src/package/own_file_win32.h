#pragma once
// The running program's own file, opened once at start and kept open until the process ends.
// It is opened for reading with only read sharing: from then on nobody can write, rename or
// delete it, so a program that may write the setup's folder cannot put another package at its
// path while it runs (for example after the user agreed to elevate). It is taken only when it
// is the image this process runs from. Every later read of the own file (package, signature,
// agent copy, relaunch copy) goes through this handle, never through the path.
#include <windows.h>

#include <cstdint>
#include <string>

// Opens and checks path; false (and no handle) when it cannot be opened without write and
// delete sharing or is not the running image.
bool PinOwnFile(const std::string& path);
// The pinned handle; INVALID_HANDLE_VALUE when the own file could not be pinned. Pins the
// running program's file on first use when PinOwnFile was not called.
HANDLE OwnFile();
// True when path names the running program (its module path): reads of it must go through
// OwnFile(), and fail when the own file is not pinned, never fall back to the path.
bool IsOwnFilePath(const std::string& path);
// True when handle (a mapped file's handle) and the image of module are the same file: the
// system names both mappings alike, and the mapped headers are the file's first bytes.
bool IsImageOf(HANDLE file, HMODULE module);
// The own file's last-write time, packed (date high, time low); 0 when unknown.
uint32_t OwnFileDosDateTime();
// The same for any open file.
uint32_t FileHandleDosDateTime(HANDLE file);
// The first maxBytes bytes of the own file; empty when it is not pinned or cannot be read.
std::string ReadOwnFile(uint64_t maxBytes);
// Writes the own file's bytes to target, created new (never over an existing file or link) when
// createNew is set, otherwise replacing what is there; the copy gets the own file's time.
bool CopyOwnFileTo(const std::string& target, bool createNew);
