/*
 * Turns the version numbers in OsFacts into a version string, a short name and a numeric code,
 * using fixed tables. The platform id picks the family. For NT the base table runs first, and the
 * 64-bit and server tables may then override its match, so the last matching table wins. A version
 * that no table knows keeps a family default ("9x", "NTx"), and an unknown platform keeps an empty
 * name and code 0.
 */
#include "util/os_name.h"

#include "util/text.h"

namespace {

struct NameRow {
  const char* version;
  const char* name;
  uint32_t code;
};

constexpr NameRow Win9xNames[] = {{"4.0", "95", 1}, {"4.10", "98", 2}, {"4.90", "ME", 4}};

constexpr NameRow NtNames[] = {
    {"4.0", "NT", 8},          {"5.0", "2000", 16},    {"5.1", "XP", 32},
    {"5.2", "2003", 64},       {"6.0", "Vista", 128},  {"6.1", "7", 1024},
    {"6.2", "8", 0x8000},      {"6.3", "8.1", 0x40000}, {"10.0", "10", 0x200000},
};

constexpr NameRow Nt64Names[] = {
    {"5.2", "XP.64", 256},     {"6.0", "Vista.64", 512},  {"6.1", "7.64", 2048},
    {"6.2", "8.64", 0x10000},  {"6.3", "8.1.64", 0x80000}, {"10.0", "10.64", 0x400000},
};

constexpr NameRow Server64Names[] = {
    {"6.0", "2008.64", 8192},
    {"6.1", "2008R2.64", 0x4000},
    {"6.2", "2012.64", 0x20000},
    {"6.3", "2012R2.64", 0x100000},
};

constexpr NameRow Server32Names[] = {{"6.0", "2008", 4096}};

// Later tables refine earlier ones: a row that matches overrides the name and code so far.
template <size_t N>
bool Apply(const NameRow (&rows)[N], OsNameResult& result) {
  for (const NameRow& row : rows) {
    if (result.Version == row.version) {
      result.Name = row.name;
      result.Code = row.code;
      return true;
    }
  }
  return false;
}

void NameWin9x(OsNameResult& result) {
  // A 4.10 system that reports build 3000 is treated as 4.90, so it gets the "ME" row.
  if (result.Version == "4.10" && result.Build == 3000) result.Version = "4.90";
  if (!Apply(Win9xNames, result)) {
    result.Name = "9x";
    result.Code = 1;
  }
}

void NameNt(const OsFacts& facts, OsNameResult& result) {
  if (!Apply(NtNames, result)) {
    result.Name = "NTx";
    result.Code = 8;
  }
  if (facts.Is64Bit) Apply(Nt64Names, result);
  // Each Apply changes the result only when the version matches; for example, a 64-bit 6.1 server
  // goes from "7" to "7.64" and then to "2008R2.64".
  if (facts.IsServer && facts.Is64Bit) Apply(Server64Names, result);
  if (facts.IsServer && !facts.Is64Bit) Apply(Server32Names, result);
}

}  // namespace

OsNameResult OsNameFrom(const OsFacts& facts) {
  OsNameResult result;
  // For example, Major 6 and Minor 1 give "6.1", which is the string every table row is compared
  // against.
  result.Version = IntToStr(facts.Major) + "." + IntToStr(facts.Minor);
  result.ServicePack = facts.ServicePack;
  // The 9x family keeps the major and minor numbers in the high word of the build number.
  result.Build = facts.PlatformId == 1 ? (facts.Build & 0xFFFF) : facts.Build;
  switch (facts.PlatformId) {
    case 0:
      result.Name = "32S";
      result.Code = 0;
      break;
    case 1:
      NameWin9x(result);
      break;
    case 2:
      NameNt(facts, result);
      break;
    default:
      break;
  }
  return result;
}
