#pragma once
// Settings files (private profile files) and the registry.
#include <windows.h>

#include <cstdint>
#include <string>

std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def);
int64_t ReadIniInt64(const std::string& file, const std::string& section, const std::string& key,
                     int64_t def);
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
