#pragma once
// File times as the package keeps them: MS-DOS date and time in local time.
#include <cstdint>
#include <ctime>
#include <string>

uint32_t DosDateTimeOf(std::time_t t);
std::time_t TimeOfDosDateTime(uint32_t dosDateTime);  // -1 when the fields are no valid date
bool FileModificationTime(const std::string& path, std::time_t& t);
bool SetFileModificationTime(const std::string& path, std::time_t t);
