#pragma once
// Extraction of a setup package over its volume files into a target folder.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "package/byte_source.h"
#include "package/chunk.h"
#include "package/package_format.h"
#include "util/safe_folder_win32.h"

// Mode 0: reset the bars, the main bar's range becoming rangeMin..rangeMax; mode 1: one step.
using ExtractProgress = std::function<void(int mode, int rangeMin, int rangeMax,
                                           const std::string& text, int step, int position)>;

struct ExtractOptions {
  std::string AgentName;     // agent copy to write into the target folder; empty for none
  // With the agent copy, the whole first volume of a one-volume package as the agent's base
  // (package/base_copy_win32.h): the setup file as published, certificate table included.
  bool KeepBase = false;
  bool AlwaysPrompt = false; // ask for every further volume even when its file is there
  int Charset = 0;
  std::string ButtonTexts;
  std::string PromptCaption;
  std::string PromptText;    // holds "<DISK_NUM>"
  ExtractProgress Progress;
  // The user-facing questions; empty means the message boxes. Tests answer them directly.
  std::function<bool(const std::string& text)> AskForDisk;
  std::function<void(const std::string& text)> ShowError;
  // Set: the first volume is read through this handle (the program's own pinned file), not
  // opened by its name; INVALID_HANDLE_VALUE means it could not be pinned, and the package is
  // then missing.
  HANDLE FirstVolume = nullptr;
};

struct ExtractResult {
  std::string LaunchEntry;  // name item that carried "*", with its arguments; empty for none
  bool PackageOk = false;   // false: missing first volume, checksum mismatch or a cut volume
  bool Cancelled = false;   // the user cancelled a disk prompt
  EZLibError ZLibError;     // set: a chunk was corrupt or too large, and the extraction stopped
  // The file the launch entry names, as this run created it; false when the run made no such
  // file (it was there already, or could not be written).
  bool LaunchFileMade = false;
  FileIdentity LaunchFile;
};

// Walks every volume of the set that starts at sourceFile and writes its files below
// targetFolder. A corrupt or oversized compressed chunk stops it with ZLibError set.
ExtractResult ExtractPackage(const std::string& sourceFile, const std::string& targetFolder,
                             const ExtractOptions& options);

// Reads count bytes at offset into buffer (already sized) in 64 KiB pieces, pumping messages
// after each; false when the file ended first or a read failed.
bool ReadChunk(ByteSource& file, uint64_t offset, std::string& buffer, size_t count);

// The detail lines of the save-failure message: last error, data size, file size, free space.
std::string SaveFailureDetails(const std::string& path, const std::string& content);

// Failed file writes in this process; only the first one is shown to the user.
int SaveFailureCount();
void ResetSaveFailureCount();  // for tests
