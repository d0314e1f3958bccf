// The C++ run-time pieces the stub replaces: allocation and the library's error calls. The stub
// has no exceptions, so every error the library would raise (a refused allocation, a length
// or range error) ends the run through FatalExit. Left to the library's own versions, they would
// link its exception machinery, the unwinder and a second string implementation into every
// setup file. Linked into the stub (and the program that tests this path) only: the builder
// and the tests keep the library's throwing versions.
#include <windows.h>
#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "stub/fatal_win32.h"
#include "util/crc32.h"

void* operator new(std::size_t size) {
  // malloc(0) may answer null; every new must give a distinct pointer.
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) FatalExit("out of memory");
  return p;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The patcher asks for its large buffers without ending the run: a refusal is its error.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace std {
void __throw_bad_alloc() { FatalExit("out of memory"); }
void __throw_bad_array_new_length() { FatalExit("out of memory"); }
void __throw_length_error(const char*) { FatalExit("library error"); }
void __throw_logic_error(const char*) { FatalExit("library error"); }
void __throw_out_of_range(const char*) { FatalExit("library error"); }
void __throw_out_of_range_fmt(const char*, ...) { FatalExit("library error"); }
void __throw_invalid_argument(const char*) { FatalExit("library error"); }
void __throw_bad_function_call() { FatalExit("library error"); }
}  // namespace std

// The library's clocks, read as this library reads both (the system time in whole
// microseconds, as gettimeofday gives it), without its object file, which brings the exception
// machinery along.
namespace {
int64_t SystemMicroseconds() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  constexpr int64_t UnixEpoch = 116444736000000000;  // 1970-01-01 in 100 ns steps
  return (int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) - UnixEpoch) / 10;
}
}  // namespace

std::chrono::system_clock::time_point std::chrono::system_clock::now() noexcept {
  return time_point(std::chrono::microseconds(SystemMicroseconds()));
}
std::chrono::steady_clock::time_point std::chrono::steady_clock::now() noexcept {
  return time_point(std::chrono::microseconds(SystemMicroseconds()));
}

// zlib's inflate asks for CRC-32 only for gzip streams, which the stub never reads; its own
// crc32 would bring 8 KiB of tables for it.
extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
  return buf == Z_NULL ? 0 : Crc32(uint32_t(crc), buf, len);
}

// The library's terminate handler would link the symbol demangler for a report nobody sees.
// Nothing calls terminate once nothing throws; should it happen, the run still ends as above.
namespace __gnu_cxx {
void __verbose_terminate_handler() { FatalExit("library error"); }
}  // namespace __gnu_cxx
