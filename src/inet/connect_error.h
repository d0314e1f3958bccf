#pragma once
// What a user is told when a server cannot be opened: the WinINet error code turned into words,
// with the address and the code (for whoever reads the log). Portable: codes are plain numbers.
#include <cstdint>
#include <string>

// The library's own codes, 12001 to 12175.
bool IsInternetErrorCode(uint32_t code);
// The reason alone, as "The server's certificate is not trusted"; every WinINet code has one,
// and any other code (0 included) gets a general one.
std::string ConnectErrorReason(uint32_t code);
// Reason + ": " + address + " (error " + code + ")".
std::string ConnectErrorText(uint32_t code, const std::string& address);
