#pragma once
// Naming the operating system from plain version values (the system query lives in Win32 code).
#include <cstdint>
#include <string>

struct OsNameResult {
  std::string Version;      // "6.1"
  std::string Name;         // "7", "7.64", ...
  std::string ServicePack;
  uint32_t Build = 0;
  uint32_t Code = 0;
};

struct OsFacts {
  uint32_t PlatformId = 0;  // 0 Win32s, 1 Windows 9x, 2 Windows NT
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  std::string ServicePack;
  bool Is64Bit = false;
  bool IsServer = false;
};

OsNameResult OsNameFrom(const OsFacts& facts);
