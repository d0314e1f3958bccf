#pragma once
// ondrix-pack build: writes a setup executable (or volume set) or a download stub.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/options.h"

struct BuildOptions {
  std::string Stub;
  std::string Output;
  std::string Launch;
  std::vector<std::string> Inputs;
  std::vector<std::string> Languages;
  std::string Product;
  int CodePage = 1252;      // of file names and the other texts of the command line
  int CharsetCodePage = 0;  // not 0: for language sections whose Charset the map lacks
  int Level = 9;
  bool RawStore = false;
  uint64_t ChunkSize = uint64_t(4) << 20;
  uint64_t VolumeSize = 0;
  int Jobs = 0;        // threads that compress; 0: one per hardware thread
  bool Quiet = false;  // no progress line
  bool SpanCd = false;
  std::string UpdateUrl = "http:";
  std::string InfoFile = ".info";
  std::string AgentName = ".exe";
  std::string Identity;
  bool Hidden = false;
  bool CreateAgent = false;
  bool KeepBase = false;  // the setup leaves a copy of itself as the agent's base
  bool AgentLog = false;
  bool ShowActivityBar = false;
  bool ConfirmTempDrive = false;
  std::string DownloadUrl;  // not empty: a download stub
  std::string DownloadFile;
  std::string DownloadSetup;
  std::string DownloadIdentity;
  std::optional<uint64_t> DownloadSize;
  bool DownloadAlways = false;
  bool AskBeforeDownload = false;
};

constexpr uint64_t MinChunkSize = 4096;
// A piece this large still makes a chunk the stub accepts: its record header and the stored
// blocks' few bytes per 64 KiB fit into the remaining mebibyte.
constexpr uint64_t MaxChunkSize = uint64_t(255) << 20;
constexpr uint64_t MinVolumeSize = 4096;
constexpr int MaxJobs = 256;

const std::vector<OptionSpec>& BuildOptionSpecs();
// False with a one-line error for a value out of range or a missing required option.
bool BuildOptionsFrom(const ParsedArgs& args, BuildOptions& options, std::string& error);
int RunBuild(const BuildOptions& options, Console& console);
// A random word for tokens and made-up identities.
uint32_t RandomWord();
// --codepage: one of the package code pages; 1252 when not given.
bool CodePageFrom(const ParsedArgs& args, int& codePage, std::string& error);
