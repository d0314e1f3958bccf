/*
 * Turns build options into a written package. It reads and checks the stub image, collects the
 * inputs, gives the launch file its marker, encodes the language, config and optional download
 * blocks, then streams compressed chunks through a PackageWriter into file volumes and commits
 * them. One Build record passes through every step. A step that fails sets Build::Error and
 * returns false, which ends the run, while Warnings and Made keep growing and RunBuild prints them
 * at the end.
 */
#include "building/build_command.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "building/chunk_pipeline.h"
#include "building/file_pieces.h"
#include "building/file_volumes.h"
#include "building/input_files.h"
#include "building/language_files.h"
#include "common/charset_text.h"
#include "common/pack_progress.h"
#include "common/utf8_path.h"
#include "common/worker_threads.h"
#include "package/byte_source.h"
#include "package/chunk.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "util/text.h"

namespace {
// ReadStub checks the size against this before resizing the image buffer, so an oversized file is
// never read into memory.
constexpr uint64_t MaxStubSize = uint64_t(64) << 20;

// Context of one build: the options, what was made up, and the messages.
struct Build {
  // Options and Out are references, so a Build must not outlive the options and console handed to
  // RunBuild.
  const BuildOptions& Options;
  Console& Out;
  // Empty until a step fails; ReadStub's result depends on it being empty on entry.
  std::string Error;
  std::string Identity;
  // Either made up, given on the command line, or read back from the setup file named by
  // --download-setup.
  std::string DownloadIdentity;
  std::vector<std::string> Made;  // notes on identities made up by this build
  std::vector<std::string> Warnings;
};

// A text of the command line (UTF-8) in the package code page.
bool Packed(Build& b, const std::string& what, std::string& text) {
  // On failure text is left as it was; on success it is replaced in place by its encoded form.
  std::string packed, badChar;
  if (!EncodeText(text, b.Options.CodePage, packed, badChar)) {
    b.Error = what + ": the package code page " + std::to_string(b.Options.CodePage) +
              " cannot hold the character " + badChar + " (choose another one with --codepage)";
    return false;
  }
  text = packed;
  return true;
}

std::string MakeIdentity() {
  // The alphabet has 32 characters and 2^32 is a multiple of 32, so RandomWord() % 32 picks each
  // one equally often.
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string id;
  for (size_t i = 0; i < TokenShortPayload; ++i) id += alphabet[RandomWord() % 32];
  return id;
}

bool ReadStub(const std::string& path, std::string& image, std::string& error) {
  std::error_code ec;
  // A failed file_size sets ec and skips the open, so a missing file and an unopenable one give
  // the same message.
  uint64_t size = std::filesystem::file_size(PathOf(path), ec);
  std::FILE* f = ec ? nullptr : OpenFile(path, "rb");
  if (!f) {
    error = "stub " + path + ": cannot read the file";
    return false;
  }
  // Checked after opening, so the handle is closed before returning; the bound also lets the
  // size_t cast below hold in a 32-bit process.
  if (size > MaxStubSize) {
    std::fclose(f);
    error = "stub " + path + ": larger than 64 MiB, not a stub";
    return false;
  }
  image.resize(size_t(size));
  bool ok = std::fread(image.data(), 1, image.size(), f) == image.size();
  std::fclose(f);
  MemorySource source(image);
  // The checks run in order and only the first failure sets the error: short read, PE header
  // placement, then a trailer that already carries the package magic.
  if (!ok)
    error = "stub " + path + ": cannot read the file";
  else if (!PlacePeHeaderAt256(image) || !IsPortableExecutable(source))
    error = "stub " + path + ": not a PE executable whose header can stand at offset 256";
  else if (ReadTrailer(source).Magic == PackageMagic)
    error = "stub " + path + ": already carries a setup package";
  return error.empty();
}

bool SameEntry(const std::string& a, const std::string& b) {
  // Forward slashes count as backslashes, so "bin/a.exe" and "bin\a.exe" name the same entry.
  return SameText(ReplaceAll(a, "/", "\\"), ReplaceAll(b, "/", "\\"));
}

// The record name of every input: the launch file carries "*" and its arguments.
bool LaunchNames(Build& b, const std::vector<InputEntry>& entries,
                 std::vector<std::string>& names) {
  const std::string& launch = b.Options.Launch;
  size_t star = launch.find('*');
  std::string file = launch.substr(0, star);
  // For --launch "setup.exe* /S" file is "setup.exe" and marker is "* /S"; without a star the
  // whole text is the file and the marker is a bare "*".
  std::string marker = star == std::string::npos ? "*" : launch.substr(star);
  bool found = false;
  if (!Packed(b, "--launch", file) || !Packed(b, "--launch", marker)) return false;
  // names gets one name per entry in entry order, and every entry that matches gets the marker,
  // not just the first.
  for (const InputEntry& e : entries) {
    bool match = SameEntry(e.Name, file);
    names.push_back(match ? e.Name + marker : e.Name);
    found = found || match;
  }
  if (!found) b.Error = "the launch file \"" + file + "\" is not among the inputs";
  return found;
}

std::string TokenFor(Build& b, const std::string& given, std::string& identity,
                     const char* what) {
  // The plain identity goes back through identity; only the encoded token is returned, and a
  // made-up one also leaves a note for RunBuild to print.
  identity = given.empty() ? MakeIdentity() : given;
  if (given.empty())
    b.Made.push_back(std::string(what) + ": " + identity + " (made up by this build)");
  return EncodeToken(identity, RandomWord);
}

bool DownloadBlockFor(Build& b, DownloadInfo& info) {
  const BuildOptions& o = b.Options;
  info.Url = o.DownloadUrl;
  info.FileName = o.DownloadFile;
  info.Always = o.DownloadAlways;
  info.Size = o.DownloadSize.value_or(0);
  // Without a URL only a download identity was given, so this is the setup side and the block
  // names the output file itself.
  if (o.DownloadUrl.empty()) info.FileName = ExtractFileName(o.Output);  // the setup side
  if (!o.DownloadSetup.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathOf(o.DownloadSetup), ec)) {
      b.Error = "setup file " + o.DownloadSetup + ": not found";
      return false;
    }
    FileSource file(OpenFile(o.DownloadSetup, "rb"));
    TGFileInfo setup(file);
    // The false call yields the token and the true call the identity; both come from the package
    // of the given setup file.
    info.Token = setup.DownloadToken(false);
    if (!setup.HasPackage() || info.Token.empty()) {
      b.Error = "setup file " + o.DownloadSetup +
                ": no download token (build it with --download-identity)";
      return false;
    }
    b.DownloadIdentity = setup.DownloadToken(true);
    if (!o.DownloadIdentity.empty() && b.DownloadIdentity != o.DownloadIdentity) {
      b.Error = "setup file " + o.DownloadSetup + " was built with another download identity";
      return false;
    }
    // An explicit --download-file wins over the setup file's own name, and an explicit
    // --download-size over its measured size.
    if (info.FileName.empty()) info.FileName = ExtractFileName(o.DownloadSetup);
    if (!o.DownloadSize) info.Size = std::filesystem::file_size(PathOf(o.DownloadSetup), ec);
    return Packed(b, "download file name", info.FileName);
  }
  // With no setup file to copy from, the token is made from the given or made-up download
  // identity.
  info.Token = TokenFor(b, o.DownloadIdentity, b.DownloadIdentity, "download identity");
  return Packed(b, "download file name", info.FileName);
}

bool Layout(Build& b, PackageLayout& layout) {
  const BuildOptions& o = b.Options;
  std::vector<LanguageSection> sections;
  LanguageInput input{o.Languages, o.Product, o.CharsetCodePage};
  if (!BuildLanguageSections(input, sections, b.Warnings, b.Error)) return false;
  layout.LangBlock = EncodeLanguageBlock(sections);
  PackageConfig config{o.UpdateUrl, o.InfoFile, o.AgentName, "", o.Hidden};
  config.KeepBase = o.KeepBase;
  if (!Packed(b, "--info-file", config.InfoFileName) ||
      !Packed(b, "--agent-name", config.AgentFileName))
    return false;
  config.PackageToken = TokenFor(b, o.Identity, b.Identity, "package identity");
  layout.ConfigBlock = EncodeConfigBlock(config);
  // An identity alone also writes a download block, but DownloadMode below stays false because
  // there is no URL.
  bool download = !o.DownloadUrl.empty() || !o.DownloadIdentity.empty();
  DownloadInfo info;
  if (download && !DownloadBlockFor(b, info)) return false;
  if (download) layout.DownloadBlock = EncodeDownloadBlock(info);
  // An empty encoded block is how the encoders report that no delimiter was left free.
  if (layout.LangBlock.empty() || layout.ConfigBlock.empty() ||
      (download && layout.DownloadBlock.empty())) {
    b.Error = "the texts hold every character that could delimit a list";
    return false;
  }
  // The four option flags are packed into one byte of bits.
  layout.Options = uint8_t((o.ConfirmTempDrive ? OptConfirmTempDrive : 0) |
                           (o.SpanCd ? OptSpanCd : 0) |
                           (o.ShowActivityBar ? OptShowActivityBar : 0) |
                           (o.AgentLog ? OptAgentLog : 0));
  layout.DownloadMode = !o.DownloadUrl.empty();
  layout.AskBeforeDownload = o.AskBeforeDownload;
  layout.CreateAgent = o.CreateAgent;
  layout.Level = o.Level;
  layout.RawStore = o.RawStore;
  layout.MaxVolumeSize = o.VolumeSize;
  return true;
}

uint64_t TotalSize(const std::vector<InputEntry>& entries) {
  uint64_t total = 0;
  for (const InputEntry& e : entries) total += e.Size;
  return total;
}

// The chunks are compressed on the build's threads and written in their order.
bool PackFiles(Build& b, PackageWriter& writer, const std::vector<InputEntry>& entries,
               const std::vector<std::string>& names) {
  const BuildOptions& o = b.Options;
  PipelineSettings settings;
  // Jobs 0 means one compressing thread per hardware thread.
  settings.Jobs = o.Jobs > 0 ? o.Jobs : HardwareThreads();
  settings.Ahead = ChunksAhead(settings.Jobs, o.ChunkSize);
  settings.Level = writer.Layout().Level;
  settings.RawStore = writer.Layout().RawStore;
  FilePieces pieces(entries, names, size_t(o.ChunkSize));
  // With --quiet the meter gets no status output.
  ProgressMeter meter(o.Quiet ? nullptr : b.Out.Status, TotalSize(entries));
  bool ok = CompressInOrder(
      settings, [&](ChunkPiece& piece, std::string& error) { return pieces.Next(piece, error); },
      [&](const PreparedChunk& chunk) {
        meter.Add(chunk.ContentSize);
        return writer.AddPrepared(chunk);
      },
      b.Error);
  meter.End();
  // A chunk that cannot be written comes before any later read failure.
  if (!writer.Error().empty()) b.Error = writer.Error();
  return ok;
}

// A set of volumes binds its later volumes to volume 1: the writer reserves room for their
// digests by how many chunks the files make and how large those can be.
void SizeVolumeList(const BuildOptions& o, const std::vector<InputEntry>& entries,
                    const std::vector<std::string>& names, PackageLayout& layout) {
  // Example with 4 MiB chunks: a 10 MiB file gives full 2 and rest 2 MiB, so 3 chunks whose bound
  // is 2 × ChunkBytesBound(4 MiB + overhead) plus ChunkBytesBound(2 MiB + overhead); an empty file
  // still counts one chunk.
  if (o.VolumeSize == 0) return;
  layout.VolumeList = true;
  const uint64_t piece = o.ChunkSize;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Overhead is the record name, marker included when names has one, plus 32 bytes.
    const uint64_t overhead = (i < names.size() ? names[i] : entries[i].Name).size() + 32;
    const uint64_t full = entries[i].Size / piece, rest = entries[i].Size % piece;
    layout.ChunkCount += full + (rest > 0 || full == 0 ? 1 : 0);
    layout.ChunkBytesBound += full * ChunkBytesBound(piece + overhead);
    if (rest > 0 || full == 0) layout.ChunkBytesBound += ChunkBytesBound(rest + overhead);
  }
}

// layout is taken by value, so the volume-list sizing added here does not touch the caller's copy.
bool WritePackage(Build& b, const std::string& stub, PackageLayout layout,
                  const std::vector<InputEntry>& entries, const std::vector<std::string>& names) {
  SizeVolumeList(b.Options, entries, names, layout);
  FileVolumes volumes(b.Options.Output);
  PackageWriter writer(volumes, layout);
  // Each step runs only if the one before succeeded.
  bool ok = writer.Begin(stub) && PackFiles(b, writer, entries, names) && writer.Finish();
  if (!ok) {
    // An error already set by PackFiles is kept; otherwise the writer's error is reported with the
    // output path.
    if (b.Error.empty()) b.Error = writer.Error() + " (writing " + b.Options.Output + ")";
    return false;
  }
  // Volumes are committed only after Finish succeeded, and FinalName is read only after that.
  if (!volumes.Commit(b.Error)) return false;
  for (int v = 1; v <= writer.VolumeCount(); ++v) b.Out.Out("wrote " + volumes.FinalName(v));
  b.Out.Out(std::to_string(entries.size()) + " files, " + std::to_string(writer.VolumeCount()) +
            " volume(s), FilesCount " + std::to_string(writer.FilesCount()) + ", " +
            std::to_string(volumes.TotalBytes()) + " bytes");
  return true;
}

bool RunSteps(Build& b) {
  const BuildOptions& o = b.Options;
  std::string stub;
  if (!ReadStub(o.Stub, stub, b.Error)) return false;
  std::vector<InputEntry> entries;
  if (!CollectInputs(o.Inputs, {o.Stub, o.Output}, o.CodePage, entries, b.Warnings, b.Error))
    return false;
  std::vector<std::string> names;
  // A download stub carries no files, so names stays empty and no launch file is looked up.
  if (o.DownloadUrl.empty() && !LaunchNames(b, entries, names)) return false;
  PackageLayout layout;
  if (!Layout(b, layout)) return false;
  return WritePackage(b, stub, layout, entries, names);
}
}  // namespace

uint32_t RandomWord() {
  // Seeded once from random_device on the first call; later calls continue the same generator.
  static std::random_device device;
  static std::mt19937 gen(device());
  return uint32_t(gen());
}

int RunBuild(const BuildOptions& options, Console& console) {
  Build b{options, console, "", "", "", {}, {}};
  bool ok = RunSteps(b);
  // Warnings are printed even when the build failed; the notes on made-up identities only when it
  // succeeded.
  for (const std::string& warning : b.Warnings) console.Err("ondrix-pack: warning: " + warning);
  if (!ok) {
    console.Err("ondrix-pack: " + b.Error);
    return ExitFailed;
  }
  for (const std::string& note : b.Made) console.Out(note);
  if (options.CreateAgent && !EndsWithText(options.Output, ".exe") &&
      !EndsWithText(options.Output, ".exe.001"))
    console.Err("ondrix-pack: warning: the stub writes the agent only when started from a file "
                "ending in .exe or .exe.001");
  return ExitOk;
}
