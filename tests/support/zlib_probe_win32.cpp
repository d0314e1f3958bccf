// Deflates a file with the stub's own copy of zlib (the one whose functions have sections of
// their own, linked with section garbage collection as the stub is) through the patcher's
// ChunkDeflater, inflates the result again, and writes the deflated bytes; the e2e test
// compares them with the system zlib's.
//   zlib_probe.exe --in=PATH --out=PATH --level=N [--window-bits=15] [--mem-level=8]
//                  [--strategy=0]
// Exit code 0 when the stream was written and inflates back to the input, 1 when the input
// cannot be read or the output written, 2 when deflate fails, 3 when inflate fails or differs.
#include <windows.h>

#include "package/chunk.h"
#include "package/chunk_deflater.h"
#include "support_win32.h"

namespace {
bool ReadWhole(const std::string& path, std::string& data) {
  UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return false;
  data.resize(size_t(size.QuadPart));
  DWORD got = 0;
  return data.empty() ||
         (ReadFile(file.get(), data.data(), DWORD(data.size()), &got, nullptr) &&
          got == data.size());
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  support::Args args;
  std::string input;
  if (!ReadWhole(args.Value("--in"), input)) return 1;
  TDeflateParams params;
  params.Level = int(args.Int("--level", 9));
  params.WindowBits = int(args.Int("--window-bits", 15));
  params.MemLevel = int(args.Int("--mem-level", 8));
  params.Strategy = int(args.Int("--strategy", 0));
  std::string deflated, inflated;
  if (!DeflateRecord(params, reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                     deflated))
    return 2;
  if (!support::WriteBytes(args.Value("--out"), deflated, false)) return 1;
  if (DecompressChunk(deflated, inflated) || inflated != input) return 3;
  return 0;
}
