// Rebuilds an update setup from a base and a delta the way the agent's update cycle does, and
// says how long each step took and how far the process's peak memory rose above where it stood
// at the start. A bench program of bench/delta: the stub never links it.
//   delta_rebuild.exe BASE DELTA OUTPUT
// The steps are the cycle's own calls: the base is hashed (the information file's delta entry
// is found by that hash), the delta is streamed through the patcher into a file made new, and
// what was written is read back and hashed against the update's SHA-256 (here the one the
// delta's header names, which is what the builder's information file names too). Prints
// "name=value" lines; exit code 0 when the rebuilt file has the right hash.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "package/delta_patch.h"
#include "package/handle_source_win32.h"
#include "package/volume_digest_win32.h"
#include "util/files_win32.h"
#include "util/pump_win32.h"
#include "util/safe_folder_win32.h"
#include "util/unique_any_win32.h"

namespace {

void Pump() { PumpPending(); }

double Seconds() {
  static LARGE_INTEGER frequency{};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

PROCESS_MEMORY_COUNTERS_EX Memory() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(),
                       reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return counters;
}

UniqueFileHandle OpenForReading(const char* path) {
  return UniqueFileHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool HashOf(HANDLE file, Sha256Digest& digest) {
  HandleSource source(file);
  VolumeDigest result;
  if (!VolumeDigestOf(source, Pump, result)) return false;
  digest = result.Digest;
  return true;
}

int Fail(const char* what) {
  std::printf("error=%s\n", what);
  return 1;
}

// A step's peak against the level the process stood at when it began: what that step added.
void PrintGrowth(const char* step, const PROCESS_MEMORY_COUNTERS_EX& begin,
                 const PROCESS_MEMORY_COUNTERS_EX& end) {
  std::printf("%s_working_set_growth=%ld\n%s_private_growth=%ld\n", step,
              long(end.PeakWorkingSetSize) - long(begin.WorkingSetSize), step,
              long(end.PeakPagefileUsage) - long(begin.PagefileUsage));
}

int Run(const char* basePath, const char* deltaPath, const char* outPath) {
  const PROCESS_MEMORY_COUNTERS_EX atStart = Memory();
  const double start = Seconds();
  UniqueFileHandle base = OpenForReading(basePath), delta = OpenForReading(deltaPath);
  if (!base || !delta) return Fail("the base or the delta cannot be opened");
  HandleSource deltaSource(delta.get()), baseSource(base.get());
  TDeltaHeader header;
  size_t headerBytes = 0;
  if (ReadDeltaHeader(deltaSource, header, headerBytes) != DeltaError::None)
    return Fail("the delta's header cannot be read");
  Sha256Digest baseDigest;
  if (!HashOf(base.get(), baseDigest)) return Fail("the base cannot be hashed");
  if (baseDigest != header.OldSha256) return Fail("the base is not the delta's");
  const double hashed = Seconds();
  const PROCESS_MEMORY_COUNTERS_EX atPatch = Memory();

  {
    UniqueFileHandle target = CreateNewFile(outPath, GENERIC_WRITE, 0);
    if (!target) return Fail("the output cannot be made new");
    const DeltaError error = ApplyDelta(
        deltaSource, baseSource,
        [&](const uint8_t* data, size_t size) {
          return WriteAll(target.get(), reinterpret_cast<const char*>(data), size);
        },
        header, Pump);
    if (error != DeltaError::None) return Fail(DeltaErrorText(error));
  }
  const double rebuilt = Seconds();
  const PROCESS_MEMORY_COUNTERS_EX afterPatch = Memory();

  UniqueFileHandle result = OpenForReading(outPath);
  Sha256Digest resultDigest;
  if (!result || !HashOf(result.get(), resultDigest)) return Fail("the result cannot be hashed");
  const double checked = Seconds();
  const PROCESS_MEMORY_COUNTERS_EX atEnd = Memory();

  std::printf("hash_base_s=%.3f\npatch_s=%.3f\nhash_result_s=%.3f\ntotal_s=%.3f\n",
              hashed - start, rebuilt - hashed, checked - rebuilt, checked - start);
  PrintGrowth("patch", atPatch, afterPatch);
  PrintGrowth("total", atStart, atEnd);
  std::printf("new_size=%llu\n", static_cast<unsigned long long>(header.NewSize));
  if (resultDigest != header.NewSha256)
    return Fail("the rebuilt file does not have the update's SHA-256");
  std::printf("hash=ok\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: delta_rebuild.exe BASE DELTA OUTPUT\n");
    return 2;
  }
  const int code = Run(argv[1], argv[2], argv[3]);
  std::fflush(stdout);
  return code;
}
