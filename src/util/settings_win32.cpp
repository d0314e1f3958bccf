// Private profile (settings) files.
#include <windows.h>

#include <exception>

#include "util/critical_section_win32.h"
#include "util/debug_log_win32.h"
#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"

namespace {

constexpr DWORD IniBufferChars = 32769;
constexpr DWORD IniSizeWarning = 10240;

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

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  if (file.empty() || section.empty() || key.empty()) return false;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

bool WriteIniInt64(const std::string& file, const std::string& section, const std::string& key,
                   int64_t value) {
  return WriteIniString(file, section, key, IntToStr(value));
}
