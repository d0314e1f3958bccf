/*
 * Runs the delta command. It parses and checks the options, then reads both setups whole into
 * memory. MakeDelta builds the delta on the chosen number of threads while a progress meter counts
 * NEW's bytes. The delta is then applied to OLD, and the result's size and SHA-256 are compared
 * with NEW. Only a delta that passes that check reaches the output file, followed by one summary
 * line built from the builder's counts.
 */
#include "delta/delta_command.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "building/build_command.h"
#include "common/options.h"
#include "common/pack_progress.h"
#include "common/worker_threads.h"
#include "delta/delta_builder.h"
#include "package/delta_patch.h"
#include "publishing/agent_file_io.h"
#include "util/sha256.h"
#include "util/text.h"

namespace {
const char* const Help = R"(usage: ondrix-pack delta --from OLD.exe --to NEW.exe -o NAME.delta [--jobs N] [--quiet]

Writes a delta that rebuilds NEW.exe byte for byte from OLD.exe: the stub, header blocks,
every chunk, the trailer and a certificate table, so that a signed NEW is rebuilt with its
signature. The stub image, header blocks, trailer and certificate table are diffed as bytes;
a file chunk of NEW is copied from OLD when OLD holds the same bytes, else its content is
diffed against the most similar content of OLD (the same file first) and rebuilt by
deflating it again, when that is shown to give the chunk's exact bytes, else carried as it
is. The delta is applied once before it is written: what is written rebuilds NEW.
Both files must be one-file setups (volume sets have no delta).

  --from FILE     the setup the agent has installed (the base)
  --to FILE       the update setup
  -o, --output    the delta to write (through a temporary name)
  --jobs N        diff on N threads (1 to 256; default: one per hardware thread); the delta
                  is byte for byte the same for any N (see Memory below)
  --quiet         no progress line (shown on standard error only when it is a terminal)

Memory: at most 6 times OLD plus NEW (and a few megabytes), however many threads run:
the diffs share 4 times OLD's size, and the delta being made (chunks carried whole) comes
on top. A chunk whose inflated content needs more than that share is diffed against
windows of the old content placed where it lay before, following the last match (content
moved further than a quarter of a window goes in as new bytes); only one whose two
contents alone fill the share (content many times the whole setup's size) takes them and
the sort of a 1 MiB window, alone. A diff that turns out pathologically slow goes in as
it is.)";

const std::vector<OptionSpec>& Specs() {
  static const std::vector<OptionSpec> specs = {
      {"--help"}, {"--from", true}, {"--to", true}, {"--output", true}, {"--jobs", true},
      {"--quiet"}};
  return specs;
}

// Usage and Failed differ in their exit status and in the hint to --help: option mistakes get
// both, and failures while working get neither.
int Usage(Console& console, const std::string& error) {
  console.Err("ondrix-pack: " + error + " (see: ondrix-pack delta --help)");
  return ExitUsage;
}

int Failed(Console& console, const std::string& error) {
  console.Err("ondrix-pack: " + error);
  return ExitFailed;
}

// The diffs take and free buffers of mebibytes on several threads. glibc raises its threshold
// for taking such a buffer from the system each time one is freed, after which freed buffers
// stay in each thread's own heap, out of reach of the others: the process would hold the
// budget once per thread. A fixed threshold gives every large buffer back when it is freed.
void ReturnLargeBuffersWhenFreed() {
#if defined(__GLIBC__)
  // 1 << 20 is 1 MiB: a buffer of at least that size is taken from the system and given back to it
  // when freed, on whichever thread frees it.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

// The builder's own check: the delta rebuilds NEW exactly.
bool Rebuilds(const std::string& delta, const std::string& oldFile, const std::string& newFile) {
  // The delta and OLD are read from memory; each block ApplyDelta produces is hashed and counted
  // as it comes, so the rebuilt NEW is never held whole.
  MemorySource deltaSource(delta), oldSource(oldFile);
  Sha256 hash;
  uint64_t size = 0;
  TDeltaHeader header;
  DeltaError e = ApplyDelta(deltaSource, oldSource,
                            [&](const uint8_t* data, size_t n) {
                              hash.Add(std::string_view(reinterpret_cast<const char*>(data), n));
                              size += n;
                              return true;
                            },
                            header);
  // The header's digest of NEW was taken from these very bytes when the delta was made: the
  // rebuilt bytes are hashed once against it, NEW is not read a second time.
  return e == DeltaError::None && size == newFile.size() && header.NewSize == newFile.size() &&
         hash.Finish() == header.NewSha256;
}

std::string Sized(uint64_t bytes) {
  char text[32];
  if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024 * 1024));
  return text;
}
}  // namespace

const char* DeltaCommandHelp() { return Help; }

// The steps run in a fixed order: options, reading, building, checking, writing, summary. A
// failure at any step returns before the output file is touched.
int RunDeltaCommand(const std::vector<std::string>& argList, Console& console) {
  ParsedArgs args;
  std::string error;
  if (!ParseArgs(argList, Specs(), args, error)) return Usage(console, error);
  // --help is handled before the required options are checked, so it works on its own.
  if (args.Has("--help")) {
    OutLines(console, Help);
    return ExitOk;
  }
  if (!args.Positional.empty()) return Usage(console, "unexpected " + args.Positional[0]);
  for (const char* required : {"--from", "--to", "--output"})
    if (!args.Has(required)) return Usage(console, std::string(required) + " is required");
  // This is set before MakeDelta starts any diff threads, so every large buffer they take is
  // covered.
  ReturnLargeBuffersWhenFreed();
  DeltaOptions options;
  // The default is one job per hardware thread. An explicit value outside 1 to MaxJobs, such as
  // "--jobs 0" or text that is not a number, is a usage error.
  options.Jobs = HardwareThreads();
  if (args.Has("--jobs")) {
    auto jobs = ParseInt64(args.Get("--jobs"));
    if (!jobs || *jobs < 1 || *jobs > MaxJobs)
      return Usage(console, "--jobs " + args.Get("--jobs") + ": expected 1 to " +
                                std::to_string(MaxJobs));
    options.Jobs = int(*jobs);
  }
  std::string oldFile, newFile, delta;
  // Both files are limited to MaxDeltaFileSize - 1 bytes. The error from whichever read fails
  // first is reported as it stands.
  if (!ReadSmallFile(args.Get("--from"), "--from", MaxDeltaFileSize - 1, oldFile, error) ||
      !ReadSmallFile(args.Get("--to"), "--to", MaxDeltaFileSize - 1, newFile, error))
    return Failed(console, error);
  // With --quiet the meter gets no status output but still counts. Its total is NEW's size, which
  // matches what the Progress callback reports.
  ProgressMeter meter(args.Has("--quiet") ? nullptr : console.Status, newFile.size());
  options.Progress = [&](uint64_t bytes) { meter.Add(bytes); };
  DeltaStats stats;
  bool made = MakeDelta(oldFile, newFile, options, delta, stats, error);
  // The meter is ended whether or not MakeDelta succeeded, before any error or summary line is
  // printed.
  meter.End();
  if (!made) return Failed(console, error);
  // A delta that fails its own check is never written.
  if (!Rebuilds(delta, oldFile, newFile))
    return Failed(console, "the delta made does not rebuild " + args.Get("--to") +
                               " (nothing written)");
  if (!WriteWholeFile(args.Get("--output"), delta, error)) return Failed(console, error);
  // Windowed is a part of Rechunked, and NotReflated and Unlike are parts of Literal. The line
  // reports them in brackets rather than adding them to the totals.
  console.Out(args.Get("--output") + ": " + Sized(delta.size()) + " instead of " +
              Sized(newFile.size()) + "; chunks: " + std::to_string(stats.Copied) + " copied, " +
              std::to_string(stats.Rechunked) + " patched (" + std::to_string(stats.Windowed) +
              " of them in windows of the base's content), " + std::to_string(stats.Literal) +
              " carried whole (" + std::to_string(stats.NotReflated) +
              " of them not reproducible by deflate, " + std::to_string(stats.Unlike) +
              " unlike anything in the base); " + std::to_string(stats.GaveUp) +
              " parts too large or too slow to diff");
  return ExitOk;
}
