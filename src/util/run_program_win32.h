#pragma once
// Starting a program by its full path.
#include <string>

#include "util/unique_any_win32.h"

// Starts the program at applicationPath with that full command line and window show mode, in
// currentFolder (empty: the caller's own). Naming the program outright keeps a folder with
// blanks in its path from making the system pick a different one. Empty handle when the start
// failed.
UniqueHandle RunProgram(const std::string& applicationPath, const std::string& commandLine,
                        int show, const std::string& currentFolder = "");
// The program's path in double quotes followed by the arguments, so that the program reads
// its own path from its command line as one word.
std::string QuotedCommandLine(const std::string& applicationPath, const std::string& arguments);
