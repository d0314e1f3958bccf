// Private profile (settings) files.
#include <windows.h>

#include <exception>

#include "util/critical_section_win32.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

constexpr DWORD IniBufferChars = 32769;
constexpr DWORD IniSizeWarning = 10240;
// A settings file is a few KB; one this large is no settings file to rewrite.
constexpr uint64_t IniFileLimit = 1048576;

CriticalSection& IniLock() {
  static CriticalSection& lock = *new CriticalSection;  // outlives every static destructor
  return lock;
}

}  // namespace

std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def) {
  LockGuard guard(IniLock());
  std::string result = def;
  if (section.empty() || key.empty()) return result;
  std::string buffer(IniBufferChars, '\0');
  DWORD count = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(),
                                         buffer.data(), IniBufferChars, file.c_str());
  if (count > 0 && count < IniBufferChars) result.assign(buffer.data(), count);
  if (count > IniSizeWarning) ConsoleLine("ReadIniString SizeError=" + IntToStr(count));
  return result;
}

int64_t ReadIniInt64(const std::string& file, const std::string& section, const std::string& key,
                     int64_t def) {
  return StrToInt64Def(ReadIniString(file, section, key, IntToStr(def)), def);
}

// Not through WritePrivateProfileString: it rewrites the file in place, and whoever reads it
// meanwhile (the product, its uninstaller, the other agent process) finds it empty or cut, as
// does the next start after a power loss mid-write. The new text replaces the file whole.
bool WriteIniValues(const std::string& file, const std::string& section,
                    std::span<const TIniValue> values) {
  LockGuard guard(IniLock());
  std::string text, updated;
  return !file.empty() && ReadOwnFileBytes(file, IniFileLimit, text) &&
         IniTextWith(text, section, values, updated) && ReplaceByNewFile(file, updated);
}

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  const TIniValue one[] = {{key, value}};
  return WriteIniValues(file, section, one);
}

bool WriteIniInt64(const std::string& file, const std::string& section, const std::string& key,
                   int64_t value) {
  return WriteIniString(file, section, key, IntToStr(value));
}
