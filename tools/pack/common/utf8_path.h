#pragma once
// Paths in the builder are UTF-8 texts on every system. On Windows they reach the file system
// through the wide calls (std::filesystem keeps wide paths there, files open with _wfopen), so a
// name outside the machine's ANSI code page survives.
#include <cstdio>
#include <filesystem>
#include <string>

std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);
std::FILE* OpenFile(const std::string& utf8, const char* mode);
