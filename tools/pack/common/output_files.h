#pragma once
// The files the builder writes (volumes and their temporary names, agent files, extracted
// files) lie in folders other programs may write too. A link planted at such a name must never
// carry a write elsewhere: files are created new, refusing anything that stands at the name,
// and reopened only when the name still holds a plain file, never through a link.
// (output_files.cpp on POSIX systems, output_files_win32.cpp on Windows.)
#include <cstdio>
#include <ctime>
#include <string>

// Creates the file new for writing ("wb"): fails when anything, a link included, stands at the
// name. nullptr on failure.
std::FILE* CreateNewOutputFile(const std::string& utf8);
// Opens an existing plain file for writing at its end ("ab", append) or anywhere ("r+b"):
// fails for a link, a folder or anything else that is no plain file. nullptr on failure.
std::FILE* OpenPlainOutputFile(const std::string& utf8, bool append);
// True when a link (a symbolic link, a junction, any other reparse point) stands at the name.
bool IsLinkAt(const std::string& utf8);
// Sets the file's modification time through the open file, not by its name.
bool SetOutputFileTime(std::FILE* file, std::time_t t);
