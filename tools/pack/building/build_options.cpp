/*
 * Fills BuildOptions from parsed arguments in a fixed order: strings and flags are copied
 * unchecked, numbers are range-checked, the code page is chosen, and rules between options come
 * last. The first failure returns false with a one-line error. Inside Numbers the volume size is
 * read before the chunk size, so an explicit --chunk-size replaces the default derived from the
 * volume size.
 */
#include <algorithm>
#include <string>

#include "building/build_command.h"
#include "common/charset_text.h"
#include "package/chunk.h"
#include "package/package_writer.h"
#include "util/text.h"

const std::vector<OptionSpec>& BuildOptionSpecs() {
  // Built once on first use and returned by reference for every later call.
  static const std::vector<OptionSpec> specs = {
      {"--help"},
      {"--stub", true},
      {"--output", true},
      {"--launch", true},
      {"--language", true, true},
      {"--codepage", true},
      {"--product", true},
      {"--level", true},
      {"--raw-store"},
      {"--chunk-size", true},
      {"--volume-size", true},
      {"--jobs", true},
      {"--quiet"},
      {"--span-cd"},
      {"--update-url", true},
      {"--info-file", true},
      {"--agent-name", true},
      {"--identity", true},
      {"--hidden"},
      {"--create-agent"},
      {"--keep-base"},
      {"--agent-log"},
      {"--show-activity-bar"},
      {"--confirm-temp-drive"},
      {"--download-url", true},
      {"--download-file", true},
      {"--download-setup", true},
      {"--download-identity", true},
      {"--download-size", true},
      {"--download-always"},
      {"--ask-before-download"},
  };
  return specs;
}

namespace {
bool SizeOption(const ParsedArgs& args, const std::string& name, uint64_t min, uint64_t max,
                uint64_t& value, std::string& error) {
  // An absent option succeeds and leaves value as it was, so the default in BuildOptions stays.
  if (!args.Has(name)) return true;
  auto size = ParseSize(args.Get(name));
  if (!size || *size < min || *size > max) {
    error = name + " " + args.Get(name) + ": expected a size from " + std::to_string(min) +
            " to " + std::to_string(max) + " bytes (suffix K, M or G allowed)";
    return false;
  }
  value = *size;
  return true;
}

bool IdentityOption(const ParsedArgs& args, const std::string& name, std::string& value,
                    std::string& error) {
  value = args.Get(name);
  // Only a given option is checked: empty, longer than TokenMaxPayload, or holding a tab, CR or
  // LF; when absent, value takes whatever Get returns and no error is set.
  bool bad = args.Has(name) && (value.empty() || value.size() > TokenMaxPayload ||
                                value.find_first_of("\t\r\n") != std::string::npos);
  if (bad) error = name + ": expected 1 to " + std::to_string(TokenMaxPayload) + " characters";
  return !bad;
}

bool BareFileName(const std::string& name) {
  return IsSafeEntryName(name) && name.find_first_of("\\/") == std::string::npos;
}

void Strings(const ParsedArgs& args, BuildOptions& o) {
  o.Stub = args.Get("--stub");
  o.Output = args.Get("--output");
  o.Launch = args.Get("--launch");
  o.Inputs = args.Positional;
  o.Languages = args.All("--language");
  o.Product = args.Get("--product");
  // The two-argument Get keeps the header's default when the option is absent.
  o.UpdateUrl = args.Get("--update-url", o.UpdateUrl);
  o.InfoFile = args.Get("--info-file", o.InfoFile);
  o.AgentName = args.Get("--agent-name", o.AgentName);
  o.DownloadUrl = args.Get("--download-url");
  o.DownloadFile = args.Get("--download-file");
  o.DownloadSetup = args.Get("--download-setup");
}

void Flags(const ParsedArgs& args, BuildOptions& o) {
  o.RawStore = args.Has("--raw-store");
  o.Quiet = args.Has("--quiet");
  o.SpanCd = args.Has("--span-cd");
  o.Hidden = args.Has("--hidden");
  o.CreateAgent = args.Has("--create-agent");
  o.KeepBase = args.Has("--keep-base");
  o.AgentLog = args.Has("--agent-log");
  o.ShowActivityBar = args.Has("--show-activity-bar");
  o.ConfirmTempDrive = args.Has("--confirm-temp-drive");
  o.DownloadAlways = args.Has("--download-always");
  o.AskBeforeDownload = args.Has("--ask-before-download");
}

bool Numbers(const ParsedArgs& args, BuildOptions& o, std::string& error) {
  if (args.Has("--level")) {
    auto level = ParseInt64(args.Get("--level"));
    if (!level || *level < 0 || *level > 9) {
      error = "--level " + args.Get("--level") + ": expected 0 (store) to 9";
      return false;
    }
    o.Level = int(*level);
  }
  if (args.Has("--jobs")) {
    auto jobs = ParseInt64(args.Get("--jobs"));
    if (!jobs || *jobs < 1 || *jobs > MaxJobs) {
      error = "--jobs " + args.Get("--jobs") + ": expected 1 to " + std::to_string(MaxJobs);
      return false;
    }
    o.Jobs = int(*jobs);
  }
  uint64_t size = 0;
  // The range runs from 0 to 2^63 − 1.
  if (args.Has("--download-size") &&
      !SizeOption(args, "--download-size", 0, UINT64_MAX >> 1, size, error))
    return false;
  // Set only when given, so the optional stays empty otherwise and DownloadBlockFor falls back to
  // measuring the setup file.
  if (args.Has("--download-size")) o.DownloadSize = size;
  if (!SizeOption(args, "--volume-size", MinVolumeSize, UINT64_MAX >> 1, o.VolumeSize, error))
    return false;
  // Without an explicit chunk size, chunks of half a volume keep even incompressible files
  // splittable into volumes.
  if (o.VolumeSize > 0) o.ChunkSize = std::clamp(o.VolumeSize / 2, MinChunkSize, o.ChunkSize);
  // Read after the volume size, so a given --chunk-size overrides the derived value.
  return SizeOption(args, "--chunk-size", MinChunkSize, MaxChunkSize, o.ChunkSize, error) &&
         IdentityOption(args, "--identity", o.Identity, error) &&
         IdentityOption(args, "--download-identity", o.DownloadIdentity, error);
}

// Rules between options; the first broken one is reported.
std::string Conflicts(const ParsedArgs& args, const BuildOptions& o) {
  // The checks run in a fixed order, which decides which message is reported when several rules
  // are broken.
  bool download = !o.DownloadUrl.empty();
  if (o.Stub.empty()) return "--stub is required";
  if (o.Output.empty()) return "--output (-o) is required";
  if (args.Has("--agent-name") && !BareFileName(o.AgentName))
    return "--agent-name " + o.AgentName + ": expected a plain file name";
  if (o.CreateAgent && !args.Has("--agent-name")) return "--create-agent needs --agent-name";
  if (o.KeepBase && !o.CreateAgent) return "--keep-base needs --create-agent";
  if (!download) {
    for (const char* name : {"--download-file", "--download-setup", "--download-size",
                             "--download-always", "--ask-before-download"})
      if (args.Has(name)) return std::string(name) + " needs --download-url";
    // Reached only when --download-url was given with an empty value.
    if (args.Has("--download-url")) return "--download-url: expected a location";
    if (o.Inputs.empty()) return "no inputs: give files or folders, or --download-url";
    // The launch text must name a file before any star.
    if (o.Launch.empty() || o.Launch[0] == '*') return "--launch \"NAME* ARGUMENTS\" is required";
    return "";
  }
  if (!o.Inputs.empty()) return "a download stub (--download-url) carries no files";
  if (!o.Launch.empty()) return "a download stub (--download-url) launches no file of its own";
  if (o.DownloadFile.empty() && o.DownloadSetup.empty())
    return "--download-url needs --download-file or --download-setup";
  if (!o.DownloadFile.empty() && !BareFileName(o.DownloadFile))
    return "--download-file " + o.DownloadFile + ": expected a plain file name";
  return "";
}
}  // namespace

bool CodePageFrom(const ParsedArgs& args, int& codePage, std::string& error) {
  // A missing --codepage means the default page and no error.
  codePage = DefaultCodePage;
  if (!args.Has("--codepage")) return true;
  auto value = ParseInt64(args.Get("--codepage"));
  if (!value || !IsPackageCodePage(int(*value))) {
    std::string list;
    // The accepted pages are listed in the message, joined with ", ".
    for (int page : PackageCodePages()) list += (list.empty() ? "" : ", ") + std::to_string(page);
    error = "--codepage " + args.Get("--codepage") + ": expected an ANSI code page: " + list;
    return false;
  }
  codePage = int(*value);
  return true;
}

bool BuildOptionsFrom(const ParsedArgs& args, BuildOptions& options, std::string& error) {
  Strings(args, options);
  Flags(args, options);
  if (!Numbers(args, options, error)) return false;
  if (!CodePageFrom(args, options.CodePage, error)) return false;
  // CharsetCodePage is set only by an explicit --codepage, so the default page never stands in for
  // a Charset the map lacks.
  options.CharsetCodePage = args.Has("--codepage") ? options.CodePage : 0;
  // Always assigned, so a successful run ends with an empty error.
  error = Conflicts(args, options);
  return error.empty();
}
