// Registry reads and the user and computer names.
#include <windows.h>


#include "util/settings_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/unique_any_win32.h"

namespace {

// Size of the one read buffer. A value larger than this makes RegQueryValueExA fail with
// ERROR_MORE_DATA, so the caller's default is returned.
constexpr DWORD RegBufferBytes = 10241;

struct RootName {
  const char* longName;
  const char* shortName;
  HKEY key;
};

const RootName RootNames[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", "HKDD", HKEY_DYN_DATA},
};

// A DWORD becomes decimal text. A REG_MULTI_SZ has its trailing NULs stripped and its inner
// separators shown as "<0>". Anything else is cut at its first NUL, so a string stored without a
// terminator is still kept whole.
std::string ValueText(DWORD type, const char* data, DWORD size) {
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    memcpy(&number, data, sizeof number);
    return IntToStr(number);
  }
  std::string raw(data, size);
  if (type == REG_MULTI_SZ && size > 2) {
    while (!raw.empty() && raw.back() == '\0') raw.pop_back();
    return ReplaceAll(raw, std::string_view("\0", 1), "<0>");
  }
  return raw.substr(0, raw.find('\0'));
}

std::string CurrentVersionKey() {
  return std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\") +
         (IsWinNT() ? "Windows NT" : "Windows") + "\\CurrentVersion";
}

}  // namespace

HKEY RegRootKey(const std::string& name) {
  for (const RootName& root : RootNames) {
    if (SameText(name, root.longName) || SameText(name, root.shortName)) return root.key;
  }
  // An unknown root name falls back to HKEY_CURRENT_USER, as does a path that names no root at
  // all.
  return HKEY_CURRENT_USER;
}

std::string RegReadString(const std::string& path, const std::string& valueName,
                          const std::string& def, bool view64) {
  std::string p = Trim(path);
  HKEY root = HKEY_CURRENT_USER;
  std::string subKey = p;
  // Only a path starting with "HK" names its root: "HKLM\\Software" opens Software under
  // HKEY_LOCAL_MACHINE, while "Software\\X" is read under HKEY_CURRENT_USER.
  if (p.size() >= 2 && SameText(p.substr(0, 2), "HK")) {
    size_t slash = p.find('\\');
    root = RegRootKey(p.substr(0, slash));
    subKey = slash == std::string::npos ? "" : p.substr(slash + 1);
  }
  UniqueHkey key;
  REGSAM access = KEY_READ | (view64 ? KEY_WOW64_64KEY : 0);
  if (RegOpenKeyExA(root, subKey.c_str(), 0, access, key.put()) != ERROR_SUCCESS) return def;
  std::string buffer(RegBufferBytes, '\0');
  DWORD type = 0, size = RegBufferBytes;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
      size > RegBufferBytes) {
    return def;
  }
  return ValueText(type, buffer.data(), size);
}

std::string RegisteredOwner() {
  // The logged-on user's name stands in when no owner is registered. On 64-bit Windows the 64-bit
  // view is read, so a 32-bit process sees the native key.
  return Trim(RegReadString(CurrentVersionKey(), "RegisteredOwner", LoggedUserName(),
                            Is64BitWindows()));
}

std::string RegisteredOrganization() {
  return Trim(RegReadString(CurrentVersionKey(), "RegisteredOrganization", "", Is64BitWindows()));
}

std::string LoggedUserName() {
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  // The text is taken up to its first NUL within the buffer, not from the size the call reports.
  if (!GetUserNameA(buffer, &size)) return "";
  return Trim(std::string(buffer, strnlen(buffer, sizeof buffer)));
}

std::string ComputerName() {
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size)) return "";
  return Trim(std::string(buffer, strnlen(buffer, sizeof buffer)));
}
