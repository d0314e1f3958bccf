#pragma once
// Settings files (private profile files) and the registry.
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/ini_edit.h"

std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def);
int64_t ReadIniInt64(const std::string& file, const std::string& section, const std::string& key,
                     int64_t def);
// Sets the keys of the section in one replacement of the whole file (IniTextWith, then
// ReplaceByNewFile): a reader finds all of them written or none, never a file being written.
// False, the file unchanged, when it cannot be read (ReadOwnFileBytes) or replaced, or a name
// is refused.
bool WriteIniValues(const std::string& file, const std::string& section,
                    std::span<const TIniValue> values);
bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);
bool WriteIniInt64(const std::string& file, const std::string& section, const std::string& key,
                   int64_t value);

HKEY RegRootKey(const std::string& name);
std::string RegReadString(const std::string& path, const std::string& valueName,
                          const std::string& def, bool view64 = false);
std::string RegisteredOwner();
std::string RegisteredOrganization();
std::string LoggedUserName();
std::string ComputerName();
